// The LCD board's page: the same layout as the desktop board (a 960 x 540 design scaled to the
// window, the fare grid sized to the tickets shown), the same texts (every one comes from the
// program in every language), the languages and pages turning on the same periods.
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
      const width = ctx.measureText(s).width;
      if (width <= box.w) break;
      px = Math.max(4, Math.floor((px * box.w) / width) - (guard > 0 ? 1 : 0));
    }
    return Math.max(4, px);
  };
  let drawn = [];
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
    drawn.push({ item, ticket, text: s, box });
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
    const base = st.white ? white : dark;
    const P = {};
    for (const k in base) P[k] = st.dimmed ? darker(base[k]) : base[k];
    const tickets = st.tickets || [];
    const L = layoutFor(w, h, st.ic, tickets.length);
    const s = L.s;
    ctx.fillStyle = P.back;
    ctx.fillRect(0, 0, w, h);
    if (st.screen === "blank") return;
    const elapsed = performance.now() - shownAt;
    const langs = st.langs && st.langs.length ? st.langs : ["ja"];
    const lang = st.screen === "stop" ? langs[Math.floor(elapsed / Math.max(1, st.langMs)) % langs.length] : "ja";
    const T = (st.texts && st.texts[lang]) || {};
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
      text("RouteLabel", 0, T.route, L.routeLabel, lang, false, 100, "center", ink);
      text("RouteNumber", 0, st.route, L.routeNumber, "ja", true, 100, "center", ink);
    }
    if (stop) {
      text("Destination", 0, T.destination, L.destination, T.destLang || "ja", true, 36 * s, "left", P.headerText);
      if (st.lateNight) {
        rounded(L.lateMark, 6 * s, P.late);
        text("LateMark", 0, T.late, adjusted(L.lateMark, 8 * s, 4 * s, -8 * s, -4 * s), lang, true, 100, "center", "#ffffff");
      }
    }
    ctx.fillStyle = P.bar;
    ctx.fillRect(L.fareBar.x, L.fareBar.y, L.fareBar.w, L.fareBar.h);
    if (st.screen === "routeSetting") {
      const area = R(80 * s, L.nextArea.y + 100 * s, w - 160 * s, h - L.nextArea.y - 200 * s);
      text("Message", 0, (st.texts && st.texts.ja && st.texts.ja.routeSetting) || "系統設定中", area, "ja", true, 96 * s,
           "center", P.fare);
      return;
    }
    if (!stop) return;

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
      for (const [lab, item, fare, itemF, box, fbox] of [
        [T.adult, "AdultLabel", st.adult, "AdultFare", L.adultLabel, L.adultFare],
        [T.child, "ChildLabel", st.child, "ChildFare", L.childLabel, L.childFare]]) {
        text(item, 0, lab, box, lang, true, 40 * s, "center", P.text);
        text(itemF, 0, fare, fbox, "ja", true, 150 * s, "center", P.fare, "8".repeat(Math.max(4, (st.adult || "").length)));
      }
      return;
    }
    rounded(L.legend, 4 * s, P.band);
    text("Legend", 0, T.ticketNo, adjusted(L.legend, 8 * s, 2 * s, -8 * s, -2 * s), lang, false, 18 * s, "center", P.bandText);
    const perPage = L.grid.cols * L.grid.rows;
    const pages = Math.max(1, Math.ceil(tickets.length / perPage));
    const page = pageAt(elapsed, pages, st.pageMs, langs.length, st.langMs);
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
