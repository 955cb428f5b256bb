// The LCD board's page: the same layout as the desktop board (a 960 x 540 design scaled to each
// screen, the fare grid sized to the tickets shown), the same texts (every one comes from the
// program in every language), the languages and pages turning on the same periods; one screen or
// the two side by side as the board is set, or one of them alone (?screen=left, ?screen=right).
"use strict";
(() => {
  const key = new URLSearchParams(location.search).get("key");
  const canvas = document.getElementById("lcd");
  const ctx = canvas.getContext("2d");
  document.documentElement.style.margin = "0";
  document.body.style.margin = "0";
  document.body.style.overflow = "hidden";
  document.body.style.background = "#070a10";
  canvas.style.display = "block";

  const families = {
    ja: '"Noto Sans CJK JP", "IPAGothic", "IPAPGothic", "Noto Sans CJK KR", sans-serif',
    en: '"Noto Sans CJK JP", "IPAGothic", "IPAPGothic", "Noto Sans CJK KR", sans-serif',
    zh: '"Noto Sans CJK SC", "Noto Sans CJK JP", "IPAGothic", sans-serif',
    ko: '"Noto Sans CJK KR", "Noto Sans CJK JP", "IPAGothic", sans-serif',
  };
  const dark = {
    back: "#070a10", headerTop: "#1b4f9c", headerBottom: "#0c2a5e", headerText: "#f4f6fa", bar: "#1a2331",
    band: "#2b4c82", bandText: "#f4f6fa", cellLine: "#2a3648", fare: "#ffc82a", ic: "#62d2ff", text: "#f4f6fa",
    grey: "#a8b2c0", late: "#d62e2e",
  };
  const white = {
    back: "#fbfcfd", headerTop: "#e9eef4", headerBottom: "#d3dbe6", headerText: "#101824", bar: "#e2e7ee",
    band: "#234a86", bandText: "#ffffff", cellLine: "#b4becc", fare: "#141820", ic: "#0062a8", text: "#101824",
    grey: "#556070", late: "#c81e1e",
  };

  const kDesignW = 960, kDesignH = 540, kMaxCells = 60;
  const bandShare = (ic) => (ic ? 0.28 : 0.34);
  const R = (x, y, w, h) => ({ x, y, w, h });

  // The grid for n tickets in an area: the columns and rows that give the largest digits.
  const gridFor = (area, tickets, ic) => {
    const n = Math.min(Math.max(tickets, 1), kMaxCells);
    const digits = (w, h) => {
      const body = h * (1 - bandShare(ic));
      return ic ? Math.min((body / 2) * 0.8, (w * 0.62) / 2.4) : Math.min(body * 0.8, (w * 0.72) / 2.4);
    };
    let best = { cols: 1, rows: 1 }, bestPx = -1, bestEmpty = 0;
    for (let c = 1; c <= n; ++c) {
      const r = Math.ceil(n / c);
      if (c > 1 && (r - 1) * c >= n) continue;
      const px = digits(area.w / c, area.h / r), empty = c * r - n;
      if (px > bestPx * 1.02 || (px >= bestPx / 1.02 && empty < bestEmpty)) {
        bestPx = Math.max(px, bestPx);
        bestEmpty = empty;
        best = { cols: c, rows: r };
      }
    }
    return { area, cols: best.cols, rows: best.rows, cw: area.w / best.cols, ch: area.h / best.rows };
  };

  const layoutFor = (w, h, ic, tickets) => {
    const s = Math.max(0.01, Math.min(w / kDesignW, h / kDesignH));
    const S = (x, y, rw, rh) => R(x * s, y * s, rw * s, rh * s);
    const l = { s };
    l.header = R(0, 0, w, 64 * s);
    l.routeBox = S(12, 8, 124, 48);
    l.routeLabel = S(18, 10, 112, 14);
    l.routeNumber = S(18, 24, 112, 30);
    l.lateMark = R(w - 132 * s, 12 * s, 120 * s, 40 * s);
    l.destination = R(152 * s, 8 * s, l.lateMark.x - 164 * s, 48 * s);
    l.nextArea = R(0, 64 * s, w, 150 * s);
    l.nextLabel = S(16, 108, 150, 64);
    l.nextLabelLast = S(16, 84, 150, 112);
    l.reading = R(184 * s, 72 * s, w - 200 * s, 34 * s);
    l.name = R(184 * s, 108 * s, w - 200 * s, 96 * s);
    l.fareBar = R(0, 214 * s, w, 34 * s);
    l.fareTitle = S(16, 216, 220, 30);
    l.pageMark = R(w - 136 * s, 216 * s, 120 * s, 30 * s);
    l.legend = R(248 * s, 219 * s, Math.min(260 * s, l.pageMark.x - 260 * s), 24 * s);
    l.grid = gridFor(R(8 * s, 252 * s, w - 16 * s, h - 260 * s), tickets, ic);
    const b = l.grid.area, half = b.w / 2, bandH = 60 * s, clockH = 40 * s;
    l.adultLabel = R(b.x + 12 * s, b.y + 8 * s, half - 24 * s, bandH - 16 * s);
    l.childLabel = R(l.adultLabel.x + half, l.adultLabel.y, l.adultLabel.w, l.adultLabel.h);
    l.adultFare = R(b.x + 24 * s, b.y + bandH + 4 * s, half - 48 * s, b.h - bandH - clockH - 8 * s);
    l.childFare = R(l.adultFare.x + half, l.adultFare.y, l.adultFare.w, l.adultFare.h);
    l.clock = R(b.x + b.w - 132 * s, b.y + b.h - clockH, 120 * s, clockH - 6 * s);
    return l;
  };
  const adjusted = (r, dx1, dy1, dx2, dy2) => R(r.x + dx1, r.y + dy1, r.w - dx1 + dx2, r.h - dy1 + dy2);

  // The ink above and below the baseline per pixel of size, as the desktop board measures it.
  const extents = {};
  const extent = (lang, bold) => {
    const k = lang + bold;
    if (extents[k]) return extents[k];
    ctx.font = `${bold ? "bold " : ""}100px ${families[lang]}`;
    const m = ctx.measureText("国あÅÉgjyq|한—");
    return (extents[k] = { up: m.actualBoundingBoxAscent / 100 + 0.02, down: m.actualBoundingBoxDescent / 100 + 0.02 });
  };
  const fit = (s, box, lang, bold, maxPx) => {
    const e = extent(lang, bold);
    let px = Math.floor(Math.min(maxPx, box.h / (e.up + e.down)));
    for (let guard = 0; guard < 8 && px > 4; ++guard) {
      ctx.font = `${bold ? "bold " : ""}${px}px ${families[lang]}`;
      // The advance or the ink, whichever reaches further, as the desktop board measures a text.
      const m = ctx.measureText(s);
      const width = Math.max(m.width, m.actualBoundingBoxRight) - Math.min(0, -m.actualBoundingBoxLeft);
      if (width <= box.w) break;
      px = Math.max(4, Math.floor((px * box.w) / width) - (guard > 0 ? 1 : 0));
    }
    return Math.max(4, px);
  };
  let drawn = [], side = "left";
  const text = (item, ticket, s, box, lang, bold, maxPx, align, colour, sample) => {
    if (!s) return;
    const px = fit(sample || s, box, lang, bold, maxPx);
    const e = extent(lang, bold);
    ctx.font = `${bold ? "bold " : ""}${px}px ${families[lang]}`;
    const advance = ctx.measureText(s).width;
    let x = box.x;
    if (align === "center") x = box.x + box.w / 2 - advance / 2;
    else if (align === "right") x = box.x + box.w - advance;
    x = Math.max(x, box.x);
    const y = box.y + (box.h - (e.up + e.down) * px) / 2 + e.up * px;
    ctx.fillStyle = colour;
    ctx.fillText(s, x, y);
    drawn.push({ screen: side, item, ticket, text: s, box, x, px });
  };
  const rounded = (r, radius, fill, stroke, width) => {
    ctx.beginPath();
    ctx.roundRect(r.x, r.y, r.w, r.h, radius);
    if (fill) {
      ctx.fillStyle = fill;
      ctx.fill();
    }
    if (stroke) {
      ctx.strokeStyle = stroke;
      ctx.lineWidth = width;
      ctx.stroke();
    }
  };
  const onFill = (hex) => {
    const v = parseInt(hex.slice(1), 16);
    const f = (c) => c / 255;
    const y = 0.2126 * f((v >> 16) & 255) + 0.7152 * f((v >> 8) & 255) + 0.0722 * f(v & 255);
    return y > 0.55 ? "#101824" : "#ffffff";
  };
  const darker = (hex) => {  // the backlight off: every colour at half
    const v = parseInt(hex.slice(1), 16);
    const c = (k) => Math.floor(((v >> k) & 255) / 2).toString(16).padStart(2, "0");
    return `#${c(16)}${c(8)}${c(0)}`;
  };

  let state = null, shownAt = 0;
  const pageAt = (elapsed, pages, pageMs, languages, langMs) => {
    if (pages <= 1 || elapsed < 0) return 0;
    if (languages > 1 && langMs > 0) return Math.floor(elapsed / langMs / languages) % pages;
    return pageMs > 0 ? Math.floor(elapsed / pageMs) % pages : 0;
  };

  // The right screen's pictures, fetched from the server once for each reading of the folder.
  let pictures = [], pictureSet = "";
  const takePictures = (st) => {
    if ((st.slideSet || "") === pictureSet) return;
    pictureSet = st.slideSet || "";
    pictures = (st.slides || []).map((_, n) => {
      const img = new Image();
      img.onload = schedule;
      img.src = `lcd/slide?n=${n}`;
      return img;
    });
  };

  // What one screen of the board is drawn with: its state, texts, palette and language.
  const view = (st, w, h, lang) => {
    const base = st.white ? white : dark;
    const P = {};
    for (const k in base) P[k] = st.dimmed ? darker(base[k]) : base[k];
    const tickets = st.tickets || [];
    return { st, w, h, lang, base, P, tickets, T: (st.texts && st.texts[lang]) || {}, L: layoutFor(w, h, st.ic, tickets.length) };
  };

  // The header band: the route box, the destination and the late-night mark; then the fare bar.
  const header = ({ st, P, T, L, lang }) => {
    const s = L.s;
    const g = ctx.createLinearGradient(0, L.header.y, 0, L.header.y + L.header.h);
    g.addColorStop(0, P.headerTop);
    g.addColorStop(1, P.headerBottom);
    ctx.fillStyle = g;
    ctx.fillRect(L.header.x, L.header.y, L.header.w, L.header.h);
    const stop = st.screen === "stop";
    if (stop && st.route) {
      const own = st.colour || "";
      const fill = own || (st.white ? P.band : P.text);
      const ink = own ? onFill(own) : st.white ? P.bandText : P.headerBottom;
      rounded(L.routeBox, 6 * s, st.dimmed && own ? darker(fill) : fill);
      text("RouteLabel", 0, T.route, L.routeLabel, lang, false, 100, "center", st.dimmed && own ? darker(ink) : ink);
      text("RouteNumber", 0, st.route, L.routeNumber, "ja", true, 100, "center", st.dimmed && own ? darker(ink) : ink);
    }
    if (stop) {
      text("Destination", 0, T.destination, L.destination, T.destLang || "ja", true, 36 * s, "left", P.headerText);
      if (st.lateNight) {
        rounded(L.lateMark, 6 * s, P.late);
        text("LateMark", 0, T.late, adjusted(L.lateMark, 8 * s, 4 * s, -8 * s, -4 * s), lang, true, 100, "center",
             st.dimmed ? darker("#ffffff") : "#ffffff");
      }
    }
    ctx.fillStyle = P.bar;
    ctx.fillRect(L.fareBar.x, L.fareBar.y, L.fareBar.w, L.fareBar.h);
  };

  const pagesOf = ({ L, tickets }) => Math.max(1, Math.ceil(tickets.length / (L.grid.cols * L.grid.rows)));

  // One page of the fare grid with its page mark and, with IC fares, the colours' key.
  const grid = (v, page) => {
    const { st, P, T, L, lang, tickets } = v;
    const s = L.s;
    const perPage = L.grid.cols * L.grid.rows;
    const pages = pagesOf(v);
    page = Math.min(Math.max(page, 0), pages - 1);
    if (pages > 1) text("PageMark", 0, `${page + 1}/${pages}`, L.pageMark, "ja", true, 24 * s, "right", P.text);
    if (st.ic) {
      const keyX = L.legend.x + L.legend.w + 16 * s, keyW = 80 * s;
      text("FareKey", 0, T.cash, R(keyX, L.legend.y, keyW, L.legend.h), lang, true, 20 * s, "left", P.fare);
      text("FareKey", 0, T.icLabel, R(keyX + keyW, L.legend.y, Math.min(keyW, L.pageMark.x - keyX - keyW), L.legend.h),
           lang, true, 20 * s, "left", P.ic);
    }
    const onPage = tickets.slice(page * perPage, (page + 1) * perPage);
    let digits = 4;
    for (const [, f, i] of onPage) digits = Math.max(digits, f.length, i.length);
    const sample = "8".repeat(digits), gap = Math.max(1, 2 * s);
    onPage.forEach(([t, fare, icFare], k) => {
      const c0 = R(L.grid.area.x + (k % L.grid.cols) * L.grid.cw, L.grid.area.y + Math.floor(k / L.grid.cols) * L.grid.ch,
                   L.grid.cw, L.grid.ch);
      const c = adjusted(c0, gap, gap, -gap, -gap);
      const bandH = c.h * bandShare(st.ic);
      ctx.fillStyle = P.band;
      ctx.fillRect(c.x, c.y, c.w, bandH);
      ctx.strokeStyle = P.cellLine;
      ctx.lineWidth = 1;
      ctx.strokeRect(c.x, c.y, c.w, c.h);
      text("TicketNumber", t, String(t), adjusted(R(c.x, c.y, c.w, bandH), 4 * s, 1 * s, -4 * s, -1 * s), "ja", true, 1000,
           "center", P.bandText, "888");
      const body = R(c.x, c.y + bandH, c.w, c.h - bandH);
      if (!st.ic) {
        text("Fare", t, fare, adjusted(body, c.w * 0.14, 2 * s, -c.w * 0.14, -2 * s), "ja", true, 1000, "center", P.fare, sample);
      } else {
        const half = body.h / 2;
        const labels = body.w * 0.34 - 6 * s >= 24 && half - 4 * s >= 10;
        const labelW = labels ? body.w * 0.34 : 4 * s;
        if (labels) {
          text("CashLabel", t, T.cash, R(body.x + 4 * s, body.y + 2 * s, labelW - 6 * s, half - 4 * s), lang, false, 16 * s, "left", P.grey);
          text("IcLabel", t, T.icLabel, R(body.x + 4 * s, body.y + half + 2 * s, labelW - 6 * s, half - 4 * s), lang, false, 16 * s, "left", P.grey);
        }
        text("Fare", t, fare, adjusted(R(body.x, body.y, body.w, half), labelW, 1 * s, -6 * s, -1 * s), "ja", true, 1000, "right", P.fare, sample);
        text("IcFare", t, icFare, adjusted(R(body.x, body.y + half, body.w, half), labelW, 1 * s, -6 * s, -1 * s), "ja", true, 1000, "right", P.ic, sample);
      }
    });
  };

  // The flat-fare box: おとな and こども each in its half with a band, both fares in one size, the
  // clock in the corner.
  const flatBox = ({ st, P, T, L, lang }) => {
    const s = L.s, box = L.grid.area, half = box.w / 2;
    for (let k = 0; k < 2; ++k) {
      const part = R(box.x + k * half, box.y, half, box.h);
      const band = R(part.x, part.y, part.w, L.adultFare.y - 4 * s - part.y);
      ctx.fillStyle = P.band;
      const b = adjusted(band, 2 * s, 2 * s, -2 * s, 0);
      ctx.fillRect(b.x, b.y, b.w, b.h);
      const f = adjusted(part, 2 * s, 2 * s, -2 * s, -2 * s);
      ctx.strokeStyle = P.cellLine;
      ctx.lineWidth = Math.max(1, 2 * s);
      ctx.strokeRect(f.x, f.y, f.w, f.h);
    }
    text("AdultLabel", 0, T.adult, L.adultLabel, lang, true, 40 * s, "center", P.bandText);
    text("ChildLabel", 0, T.child, L.childLabel, lang, true, 40 * s, "center", P.bandText);
    const adult = st.adult || "", child = st.child || "";
    const sample = "8".repeat(Math.max(4, adult.length, child.length));
    text("AdultFare", 0, adult, L.adultFare, "ja", true, 150 * s, "center", P.fare, sample);
    text("ChildFare", 0, child, L.childFare, "ja", true, 150 * s, "center", P.fare, sample);
    if (st.clock) text("Clock", 0, st.clock, L.clock, "ja", false, 30 * s, "right", P.grey);
  };

  // The left screen: the next stop and the fares (the board of one screen).
  const drawLeft = (v, page) => {
    const { st, P, T, L, lang, w, h } = v;
    const s = L.s;
    header(v);
    if (st.screen === "routeSetting") {
      const area = R(80 * s, L.nextArea.y + 100 * s, w - 160 * s, h - L.nextArea.y - 200 * s);
      text("Message", 0, (st.texts && st.texts.ja && st.texts.ja.routeSetting) || "系統設定中", area, "ja", true, 96 * s,
           "center", P.fare);
      return;
    }
    if (st.screen !== "stop") return;
    const label = T.label || ["", ""];
    if (label[1]) {
      rounded(L.nextLabelLast, 8 * s, null, P.fare, Math.max(1, 2 * s));
      const inner = adjusted(L.nextLabelLast, 8 * s, 6 * s, -8 * s, -6 * s), half = inner.h / 2;
      text("NextLabel", 0, label[0], R(inner.x, inner.y, inner.w, half), lang, true, 40 * s, "center", P.fare);
      text("PhaseNote", 0, label[1], R(inner.x, inner.y + half, inner.w, half), lang, true, 40 * s, "center", P.fare);
    } else {
      rounded(L.nextLabel, 8 * s, null, P.fare, Math.max(1, 2 * s));
      text("NextLabel", 0, label[0], adjusted(L.nextLabel, 8 * s, 6 * s, -8 * s, -6 * s), lang, true, 40 * s, "center", P.fare);
    }
    if (T.reading) text("Reading", 0, T.reading, L.reading, "ja", false, 28 * s, "left", P.grey);
    text("Name", 0, T.name, L.name, T.nameLang || "ja", true, 84 * s, "left", P.text);
    text("FareTitle", 0, T.fareTitle, L.fareTitle, lang, true, 24 * s, "left", P.text);
    if (st.flat) {
      flatBox(v);
      return;
    }
    rounded(L.legend, 4 * s, P.band);
    text("Legend", 0, T.ticketNo, adjusted(L.legend, 8 * s, 2 * s, -8 * s, -2 * s), lang, false, 18 * s, "center", P.bandText);
    grid(v, page);
  };

  // The right screen: the next three stops with their lines, then the fare table's next page while
  // the table runs on, else the connections and the pictures. page is the left screen's.
  const drawRight = (v, page) => {
    const { st, P, T, L, lang, w, base } = v;
    const s = L.s;
    header(v);
    if (st.screen !== "stop") return;
    const shade = (c) => (st.dimmed ? darker(c) : c);
    const stops = T.stops || [];
    const nameOf = (row) => {
      const n = stops.find((x) => x[0] === row);
      return n ? [n[1], n[2]] : ["", "ja"];
    };
    const transfers = st.transfers || [];
    const chip = ([, line, colour], box, row) => {
      const fill = colour || base.band;
      rounded(box, 4 * s, shade(fill));
      text("TransferLine", row, line, adjusted(box, 4 * s, 2 * s, -4 * s, -2 * s), "ja", true, 100, "center", shade(onFill(fill)));
    };
    rounded(L.nextLabel, 8 * s, null, P.grey, Math.max(1, 2 * s));
    text("UpcomingTitle", 0, T.upcoming, adjusted(L.nextLabel, 8 * s, 6 * s, -8 * s, -6 * s), lang, true, 32 * s, "center", P.grey);
    const upcoming = stops.map((x) => x[0]).filter((row) => row > st.row);
    const strip = R(L.reading.x, L.nextArea.y + 14 * s, w - L.reading.x - 16 * s, L.nextArea.h - 28 * s);
    const colW = strip.w / 3;
    upcoming.forEach((row, k) => {
      const col = R(strip.x + k * colW, strip.y, colW - 12 * s, strip.h);
      ctx.fillStyle = P.fare;
      ctx.fillRect(col.x, col.y + 10 * s, colW, 4 * s);
      ctx.beginPath();
      ctx.arc(col.x + 12 * s, col.y + 12 * s, 9 * s, 0, 2 * Math.PI);
      ctx.fill();
      const [name, nameLang] = nameOf(row);
      text("Upcoming", row, name, R(col.x, col.y + 28 * s, col.w, 52 * s), nameLang, true, 44 * s, "left", P.text);
      let x = col.x;
      for (const t of transfers.filter((t) => t[0] === row)) {
        const cw = Math.min(col.x + col.w - x, 72 * s);
        if (cw < 30 * s) break;
        chip(t, R(x, col.y + 88 * s, cw - 4 * s, 28 * s), row);
        x += cw;
      }
    });
    const pages = pagesOf(v);
    if (!st.flat && pages > 1 && page + 1 < pages) {
      text("FareTitle", 0, T.continued, L.fareTitle, lang, true, 24 * s, "left", P.text);
      grid(v, page + 1);
      return;
    }
    const here = transfers.slice(0, 6);
    let area = L.grid.area;
    const img = st.slide >= 0 && st.slide < (st.slides || []).length ? pictures[st.slide] : null;
    const picture = !!img;
    if (here.length) {
      text("TransferTitle", 0, T.transfer, L.fareTitle, lang, true, 24 * s, "left", P.text);
      const list = picture ? R(area.x, area.y, area.w / 2 - 8 * s, area.h) : area;
      const lineH = Math.min(56 * s, list.h / Math.max(4, here.length));
      here.forEach((t, k) => {
        const line = R(list.x, list.y + k * lineH, list.w, lineH - 6 * s);
        const chipW = Math.min(120 * s, line.w * 0.25), stopW = Math.min(200 * s, line.w * 0.3);
        const [name, nameLang] = nameOf(t[0]);
        text("Upcoming", t[0], name, R(line.x, line.y, stopW - 8 * s, line.h), nameLang, true, 28 * s, "left", P.grey);
        chip(t, R(line.x + stopW, line.y, chipW, line.h), t[0]);
        text("TransferText", t[0], t[3], R(line.x + stopW + chipW + 12 * s, line.y, line.w - stopW - chipW - 12 * s, line.h),
             "ja", true, 30 * s, "left", P.text);
      });
      if (picture) area = R(area.x + area.w / 2 + 8 * s, area.y, area.w / 2 - 8 * s, area.h);
    }
    if (picture) {
      // Fitted as the board fits it: the picture's own size into the area's, whole pixels.
      const [pw, ph] = st.slides[st.slide];
      const aw = Math.round(area.w), ah = Math.round(area.h);
      const rw = Math.floor((ah * pw) / ph);
      const fit = rw <= aw ? [rw, ah] : [aw, Math.floor((aw * ph) / pw)];
      const x = area.x + area.w / 2 - fit[0] / 2, y = area.y + area.h / 2 - fit[1] / 2;
      // Until it has come, its place stays dark.
      if (img.complete && img.naturalWidth > 0) {
        ctx.drawImage(img, x, y, fit[0], fit[1]);
        if (st.dimmed) {
          ctx.fillStyle = "rgba(0, 0, 0, 0.5)";
          ctx.fillRect(x, y, fit[0], fit[1]);
        }
        drawn.push({ screen: side, item: "Slide", ticket: st.slide, text: "", box: R(x, y, fit[0], fit[1]) });
      }
    }
  };

  // Which screens this page shows: ?screen=right the right one alone (a second tablet), ?screen=left
  // the left one alone; else what the board shows, both side by side when it has two.
  const only = new URLSearchParams(location.search).get("screen");
  const draw = () => {
    const w = window.innerWidth, h = window.innerHeight, dpr = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(w * dpr) || canvas.height !== Math.round(h * dpr)) {
      canvas.width = Math.round(w * dpr);
      canvas.height = Math.round(h * dpr);
      canvas.style.width = `${w}px`;
      canvas.style.height = `${h}px`;
    }
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    drawn = [];
    const st = state || { screen: "idle", tickets: [], langs: ["ja"], texts: {} };
    const two = st.screens >= 2;
    const parts = only === "right" ? (two ? [["right", 0, w]] : [])
                : only === "left" || !two ? [["left", 0, w]] : [["left", 0, w / 2], ["right", w / 2, w / 2]];
    ctx.fillStyle = (st.white ? white : dark).back;
    if (st.dimmed) ctx.fillStyle = darker(ctx.fillStyle);
    ctx.fillRect(0, 0, w, h);
    const elapsed = performance.now() - shownAt;
    const langs = st.langs && st.langs.length ? st.langs : ["ja"];
    const lang = st.screen === "stop" ? langs[Math.floor(elapsed / Math.max(1, st.langMs)) % langs.length] : "ja";
    for (const [which, x, vw] of parts) {
      const v = view(st, vw, h, lang);
      // With two screens the pages turn as a pair: the left shows 1, 3, ..., the right the one after.
      const pages = pagesOf(v), turns = two ? Math.ceil(pages / 2) : pages;
      const page = (two ? 2 : 1) * pageAt(elapsed, turns, st.pageMs, langs.length, st.langMs);
      side = which;
      ctx.save();
      ctx.translate(x, 0);
      ctx.beginPath();
      ctx.rect(0, 0, vw, h);
      ctx.clip();
      if (st.screen !== "blank") (which === "left" ? drawLeft : drawRight)(v, page);
      ctx.restore();
    }
  };

  // Redrawn when a message comes, the window changes, and at each turn of language or page.
  let timer = 0;
  const schedule = () => {
    clearTimeout(timer);
    draw();
    window.lcdDrawn = drawn;
    if (!state || state.screen !== "stop") return;
    const period = (state.langs || []).length > 1 ? state.langMs : state.pageMs;
    if (!(period > 0)) return;
    const elapsed = performance.now() - shownAt;
    timer = setTimeout(schedule, period - (elapsed % period) + 5);
  };
  window.addEventListener("resize", schedule);
  document.fonts.ready.then(schedule);

  const take = (m) => {
    if (!m) return;
    // A new stop or screen starts the rotation again, as the desktop board does; a new phase of the
    // same stop keeps it turning.
    if (!state || m.row !== state.row || m.screen !== state.screen || m.langs.join() !== state.langs.join())
      shownAt = performance.now();
    state = m;
    takePictures(m);
    schedule();
  };
  const connect = () => {
    const ws = new WebSocket(`ws://${location.host}/events` + (key ? `?key=${encodeURIComponent(key)}` : ""));
    ws.onmessage = (e) => {
      const m = JSON.parse(e.data);
      if (m.type === "snapshot") take(m.lcd);
      else if (m.type === "lcd") take(m);
    };
    ws.onclose = () => setTimeout(connect, 1000);
  };
  schedule();
  connect();
})();
