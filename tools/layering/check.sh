#!/usr/bin/env bash
# Layering check of the source folders: every quoted #include from one folder of src/ into another
# must go down the ranks of the layer table, or be one of the table's named exceptions.
#
#   check.sh [--report] [--suggest[=TOP,...]] SRC_DIR TABLE
#
# A component is the first folder under SRC_DIR (platform, board, ...); files directly in SRC_DIR
# are the component "app". An include is resolved as the compiler does for quotes: beside the
# including file first, then from SRC_DIR; one that resolves to neither (a generated or a system
# header) is left out, unless its first path component names a component.
#
# Every upward include that the table does not allow is printed as
#   FILE:LINE: #include "..."
# followed by the rule it breaks, and the exit status is 1. Status 2 means bad arguments or a
# table that cannot be read (a folder ranked twice, an exception without a reason, ...).
#
#   --report   also print the folder graph (every edge with its number of include lines and
#              whether it goes down, is an exception or breaks the table) and the include cycles:
#              the strongly connected components of more than one folder.
#   --suggest  also print a rank order that needs the fewest exceptions (ties broken by the fewest
#              include lines on them), found by an exact search over orders, with the exceptions it
#              leaves; paste it into the table after a refactor has removed includes. With
#              =TOP,... the folders named are kept at the top in that order (the last highest), for
#              folders that are the top by design even where the includes of today say otherwise.
#
# Plain bash, find and awk (POSIX awk; mawk is enough), so it runs on a bare system.
set -euo pipefail

usage() {
  echo "usage: $0 [--report] [--suggest[=TOP,...]] SRC_DIR TABLE" >&2
  exit 2
}

report=0
suggest=0
top=
args=()
for a in "$@"; do
  case "$a" in
    --report) report=1 ;;
    --suggest) suggest=1 ;;
    --suggest=*) suggest=1; top=${a#--suggest=} ;;
    -*) usage ;;
    *) args+=("$a") ;;
  esac
done
[ "${#args[@]}" -eq 2 ] || usage
src=${args[0]%/}
table=${args[1]}
[ -d "$src" ] || { echo "$0: $src is not a folder" >&2; exit 2; }
if [ ! -f "$table" ] || [ ! -r "$table" ]; then echo "$0: cannot read the table $table" >&2; exit 2; fi

# Every file under the source folder, relative to it: the set an include is resolved against.
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
(cd "$src" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$listing"

sources=()
while IFS= read -r f; do
  sources+=("$src/$f")
done < <(grep -E '\.(h|cpp)$' "$listing" || true)
[ "${#sources[@]}" -gt 0 ] || { echo "$0: no .h or .cpp files under $src" >&2; exit 2; }

LAYER_SRC=$src LAYER_TABLE=$table LAYER_REPORT=$report LAYER_SUGGEST=$suggest LAYER_TOP=$top \
  LC_ALL=C awk '
function fail_table(msg) {
  printf "%s:%d: %s\n", table, FNR, msg > "/dev/stderr"
  table_bad = 1
}

# The path with "." and ".." steps taken out; "" when it climbs out of the source folder.
function normalize(p,    n, parts, out, k, i) {
  n = split(p, parts, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") {
      if (k == 0) return ""
      k--
      continue
    }
    out[++k] = parts[i]
  }
  p = ""
  for (i = 1; i <= k; i++) p = p (i > 1 ? "/" : "") out[i]
  return p
}

function component(rel) {
  return index(rel, "/") ? substr(rel, 1, index(rel, "/") - 1) : "app"
}

function dirname(rel) {
  return index(rel, "/") ? substr(rel, 1, match(rel, /\/[^\/]*$/) - 1) : ""
}

# Bit i of the number s (bits counted from 0), without the bit functions mawk does not have.
function bit(s, i) {
  return int(s / pow2[i]) % 2
}

BEGIN {
  src = ENVIRON["LAYER_SRC"]
  table = ENVIRON["LAYER_TABLE"]
  report = ENVIRON["LAYER_REPORT"] + 0
  suggest = ENVIRON["LAYER_SUGGEST"] + 0
  ntop = split(ENVIRON["LAYER_TOP"], top_name, ",")
  nranks = 0
  nexc = 0
  nedges = 0
  nbad = 0
  nbad_edges = 0
  npresent = 0
}

# First input: the listing of the source folder.
FILENAME == ARGV[1] {
  exists[$0] = 1
  if (/\.(h|cpp)$/ && !(component($0) in present)) {
    present[component($0)] = 1
    present_at[++npresent] = component($0)
  }
  next
}

# Second input: the table. "#" starts a comment; a line with one name ranks that folder above the
# ones before it; "FROM -> TO  reason" allows the upward edge FROM -> TO.
FILENAME == ARGV[2] {
  line = $0
  sub(/\r$/, "", line)
  sub(/#.*/, "", line)
  if (line ~ /^[ \t]*$/) next
  if (line ~ /->/) {
    if (match(line, /^[ \t]*[^ \t]+[ \t]*->[ \t]*[^ \t]+/) == 0) {
      fail_table("an exception reads FROM -> TO  REASON")
      next
    }
    head = substr(line, 1, RLENGTH)
    reason = substr(line, RLENGTH + 1)
    gsub(/^[ \t:]+|[ \t]+$/, "", reason)
    gsub(/[ \t]/, "", head)
    split(head, ends, "->")
    from = ends[1]; to = ends[2]
    if (reason == "") { fail_table("the exception " from " -> " to " gives no reason"); next }
    if ((from, to) in exc) { fail_table("the exception " from " -> " to " is there twice"); next }
    exc[from, to] = reason
    exc_line[from, to] = FNR
    exc_from[++nexc] = from
    exc_to[nexc] = to
    next
  }
  n = split(line, words, /[ \t]+/)
  name = words[1] == "" ? words[2] : words[1]
  if (n - (words[1] == "") - (words[n] == "") != 1) {
    fail_table("a rank line names one folder (a rank of its own for each)")
    next
  }
  if (name in rank) { fail_table(name " is ranked twice"); next }
  rank[name] = ++nranks
  ranked[nranks] = name
  next
}

# The sources: each quoted include, resolved to the file it means.
FNR == 1 {
  rel = substr(FILENAME, length(src) + 2)
  from = component(rel)
  dir = dirname(rel)
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
  text = $0
  sub(/\r$/, "", text)
  sub(/[ \t]+$/, "", text)
  inc = text
  sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", inc)
  if (index(inc, "\"") == 0) next
  inc = substr(inc, 1, index(inc, "\"") - 1)
  target = ""
  p = normalize((dir == "" ? "" : dir "/") inc)
  if (p != "" && (p in exists)) target = p
  else {
    p = normalize(inc)
    if (p != "" && (p in exists)) target = p
  }
  if (target != "") to = component(target)
  else if (index(inc, "/") && (substr(inc, 1, index(inc, "/") - 1) in present)) to = substr(inc, 1, index(inc, "/") - 1)
  else next
  if (from == to) next
  if (!((from, to) in count)) {
    edge_from[++nedges] = from
    edge_to[nedges] = to
    first_at[from, to] = FILENAME ":" FNR
  }
  count[from, to]++
  node[from] = 1
  node[to] = 1
  if (!(from in rank) || !(to in rank)) next
  if (rank[to] <= rank[from] || ((from, to) in exc)) next
  nbad++
  if (!((from, to) in bad_edge)) nbad_edges++
  bad_edge[from, to] = 1
  printf "%s:%d: %s\n", FILENAME, FNR, text
  printf "    %s (rank %d) may not include %s (rank %d): that goes up the layers, and %s -> %s is not an exception in %s\n", \
         from, rank[from], to, rank[to], from, to, table
}

END {
  if (table_bad) exit 2
  status = 0
  for (i = 1; i <= npresent; i++) if (!(present_at[i] in rank)) {
    printf "%s: the folder %s has no rank; add it to the table\n", table, present_at[i]
    status = 1
  }
  for (i = 1; i <= nranks; i++) if (!(ranked[i] in present))
    printf "note: %s ranks %s, which has no sources under %s; the line can go\n", table, ranked[i], src
  for (i = 1; i <= nexc; i++) {
    f = exc_from[i]; t = exc_to[i]
    where = table ":" exc_line[f, t]
    if (!(f in rank) || !(t in rank))
      printf "note: %s: the exception %s -> %s names a folder the table does not rank\n", where, f, t
    else if (rank[t] <= rank[f])
      printf "note: %s: %s -> %s goes down the ranks already; the exception can go\n", where, f, t
    else if (!((f, t) in count))
      printf "note: %s: no include goes %s -> %s any more; the exception can go\n", where, f, t
  }
  if (nbad > 0) {
    printf "layering: %d include line(s) on %d folder edge(s) go up the layers of %s\n", nbad, nbad_edges, table
    status = 1
  }

  # Folders as numbers 0..n-1, in the order of the table, then any the table does not rank.
  n = 0
  for (i = 1; i <= nranks; i++) if (ranked[i] in node || ranked[i] in present) { id[ranked[i]] = n; name_of[n++] = ranked[i] }
  for (i = 1; i <= nedges; i++) {
    f = edge_from[i]; t = edge_to[i]
    if (!(f in id)) { id[f] = n; name_of[n++] = f }
    if (!(t in id)) { id[t] = n; name_of[n++] = t }
  }
  for (i = 1; i <= nedges; i++) adj[id[edge_from[i]], id[edge_to[i]]] = count[edge_from[i], edge_to[i]]

  if (report) {
    printf "\nfolder edges (include lines; down = to a lower rank):\n"
    for (i = 1; i <= nedges; i++) {
      f = edge_from[i]; t = edge_to[i]
      if (!(f in rank) || !(t in rank)) kind = "UNRANKED"
      else if (rank[t] < rank[f]) kind = "down"
      else if ((f, t) in exc) kind = "exception"
      else kind = "BREAKS THE TABLE"
      printf "  %-10s -> %-10s %3d  %s\n", f, t, count[f, t], kind
    }

    # Which folder reaches which (Warshall); folders that reach each other share a cycle.
    for (i = 0; i < n; i++) for (j = 0; j < n; j++) reach[i, j] = ((i, j) in adj)
    for (k = 0; k < n; k++) for (i = 0; i < n; i++) if (reach[i, k]) for (j = 0; j < n; j++) if (reach[k, j]) reach[i, j] = 1
    ncycles = 0
    printf "\ninclude cycles (strongly connected components of more than one folder):\n"
    for (i = 0; i < n; i++) {
      if (i in scc) continue
      scc[i] = i; members = name_of[i]; size = 1
      for (j = i + 1; j < n; j++) if (reach[i, j] && reach[j, i]) { scc[j] = i; members = members " " name_of[j]; size++ }
      if (size < 2) continue
      inner = 0; lines = 0
      for (a = 0; a < n; a++) for (b = 0; b < n; b++)
        if (((a, b) in adj) && (a in scc) && (b in scc) && scc[a] == i && scc[b] == i) { inner++; lines += adj[a, b] }
      printf "  %d folders, %d edges, %d include lines: %s\n", size, inner, lines, members
      ncycles++
    }
    if (ncycles == 0) printf "  none\n"
  }

  if (suggest) {
    if (n > 20) {
      printf "\n--suggest: %d folders are too many for the exact search\n", n
    } else {
      # f[S] is the least cost of ranking the folder set S lowest, in some order; adding v on top of
      # S costs one exception (and its lines, as the tie-break) for every u in S that includes v.
      big = 1
      for (i = 1; i <= nedges; i++) big += count[edge_from[i], edge_to[i]]
      pow2[0] = 1
      for (i = 1; i <= n; i++) pow2[i] = pow2[i - 1] * 2
      full = pow2[n] - 1
      # A folder kept at the top goes on only once every other folder is placed, and the ones kept
      # at the top go on in their given order.
      for (k = 1; k <= ntop; k++) {
        if (!(top_name[k] in id)) { printf "\n--suggest: there is no folder %s\n", top_name[k]; exit 2 }
        top_at[id[top_name[k]]] = k
      }
      f_[0] = 0
      for (s = 0; s < full; s++) {
        if (!(s in f_)) continue
        placed_free = 0; placed_top = 0
        for (i = 0; i < n; i++) {
          sbit[i] = bit(s, i)
          if (sbit[i]) { if (i in top_at) placed_top++; else placed_free++ }
        }
        for (v = 0; v < n; v++) {
          if (sbit[v]) continue
          if ((v in top_at) && (placed_free < n - ntop || top_at[v] != placed_top + 1)) continue
          c = f_[s]
          for (u = 0; u < n; u++) if (sbit[u] && ((u, v) in adj)) c += big + adj[u, v]
          t = s + pow2[v]
          if (!(t in f_) || c < f_[t]) { f_[t] = c; last[t] = v }
        }
      }
      k = n
      for (s = full; s > 0; s -= pow2[v]) { v = last[s]; order[--k] = v }
      printf "\nrank order with the fewest exceptions (%d, on %d include lines), lowest first:\n", int(f_[full] / big), f_[full] % big
      for (k = 0; k < n; k++) { printf "%s\n", name_of[order[k]]; pos[order[k]] = k }
      for (k = 0; k < n; k++) for (j = 0; j < k; j++) {
        u = order[j]; v = order[k]
        if ((u, v) in adj) {
          reason = ((name_of[u], name_of[v]) in exc) ? exc[name_of[u], name_of[v]] : "REASON"
          printf "%s -> %s  %s  # %d include lines\n", name_of[u], name_of[v], reason, adj[u, v]
        }
      }
    }
  }
  exit status
}
' "$listing" "$table" "${sources[@]}"
