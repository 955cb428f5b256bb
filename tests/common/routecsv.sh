# Route CSV files (docs/hy3-format.md) read and turned into fare data files by the tests themselves,
# so that what an end-to-end run expects of a route comes from the file the route is written in,
# not from the program's own reader or writer of fare data files. Sourced by bash scripts.

# route_rows CSV: one line per stop: the stop name, a tab, then the numbered-ticket number and
# Col(1)..Col(150), comma-separated, with the columns a line leaves out written as 0. Follows the
# format's rules: a byte-order mark at the start, LF or CR LF line ends, comment lines starting
# with #, blank lines, fields in double quotes (a quote inside written twice), spaces around
# unquoted fields dropped.
route_rows() {
  awk -v bom="$(printf '\357\273\277')" '
    NR == 1 && substr($0, 1, 3) == bom { $0 = substr($0, 4) }
    { sub(/\r$/, "") }
    $0 == "" || substr($0, 1, 1) == "#" { next }
    {
      line = $0; len = length(line); i = 1; n = 0
      while (1) {
        while (i <= len && substr(line, i, 1) == " ") i++
        field = ""
        if (substr(line, i, 1) == "\"") {
          for (i++; i <= len; i++) {
            ch = substr(line, i, 1)
            if (ch == "\"") {
              if (substr(line, i + 1, 1) != "\"") { i++; break }
              i++
            }
            field = field ch
          }
          while (i <= len && substr(line, i, 1) != ",") i++
        } else {
          while (i <= len && substr(line, i, 1) != ",") field = field substr(line, i++, 1)
          sub(/ +$/, "", field)
        }
        f[++n] = field
        if (i > len) break
        i++  # the comma
      }
      out = f[1] "\t" (f[2] + 0)
      for (c = 1; c <= 150; c++) out = out "," (c + 2 <= n ? f[c + 2] + 0 : 0)
      print out
    }' "$1"
}

# route_hy3 CSV OUT: the fare data file of the route, byte for byte as the format describes it:
# little-endian 16-bit numbers, the stop count, then per stop the name's length in bytes, the name
# in Shift_JIS (code page 932), the numbered-ticket number and Col(1)..Col(150).
route_hy3() {
  local rows name nums fmt len v
  local -a cols
  rows=$(route_rows "$1") || return 1
  # le16 N: appends N as two little-endian bytes to the printf format being built in fmt.
  le16() {
    local u=$((($1 + 65536) % 65536))
    printf -v fmt '%s\\x%02x\\x%02x' "$fmt" $((u & 255)) $((u >> 8))
  }
  {
    fmt=""
    le16 "$(printf '%s\n' "$rows" | grep -c .)"
    printf "$fmt"
    while IFS=$'\t' read -r name nums; do
      name=$(printf '%s' "$name" | iconv -f UTF-8 -t CP932) || return 1
      len=$(printf '%s' "$name" | wc -c)
      fmt=""
      le16 "$len"
      printf "$fmt"
      printf '%s' "$name"
      IFS=, read -r -a cols <<<"$nums"
      fmt=""
      for v in "${cols[@]}"; do le16 "$v"; done
      printf "$fmt"
    done <<<"$rows"
  } >"$2"
}
