// The remote control panel's script: one WebSocket to /events carries the board's changes in and the
// presses out; every button mirrors the panel's own button (enabled, on/off) as the events say.
"use strict";
(() => {
  // The key comes once in the address (the QR code); the page keeps it for this tab and takes it out
  // of the address, so that it stays out of the history and of what is shared or shown. Requests
  // carry it in a header, the stream in the cookie the page came with.
  const fromAddress = new URLSearchParams(location.search).get("key");
  if (fromAddress) {
    try {
      sessionStorage.setItem("tarvelKey", fromAddress);
    } catch (e) {}
    history.replaceState(null, "", location.pathname);
  }
  let stored = null;
  try {
    stored = sessionStorage.getItem("tarvelKey");
  } catch (e) {}
  const key = fromAddress || stored;
  const $ = (id) => document.getElementById(id);
  const cells = [];
  for (let i = 1; i <= 30; i++) {
    const c = document.createElement("div");
    c.className = "cell";
    c.innerHTML = '<span class="no"></span><span class="fare dark"></span>';
    c.firstChild.textContent = String(i);
    c.dataset.cell = String(i);
    $("cells").appendChild(c);
    cells.push(c.lastChild);
  }
  const buttons = {};
  document.querySelectorAll("button[data-b]").forEach((b) => {
    buttons[b.dataset.b] = b;
    b.disabled = true;
    b.addEventListener("click", () => send({ type: "press", button: b.dataset.b }));
  });

  let ws = null;
  let retry = 500;
  const send = (m) => {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(m));
  };
  const say = (text) => {
    const m = $("message");
    m.textContent = text;
    m.classList.toggle("show", !!text);
    clearTimeout(say.timer);
    if (text) say.timer = setTimeout(() => m.classList.remove("show"), 2500);
  };

  const showCells = (values) => {
    values.forEach((v, i) => {
      cells[i].textContent = v === "" ? "8888" : v;
      cells[i].classList.toggle("dark", v === "");
    });
  };
  const showName = (name, next) => {
    $("stopName").textContent = name || "";
    $("nextName").textContent = next ? "その次 " + next : "";
  };
  const showRoute = (route, section, stopCount) => {
    $("routeInfo").textContent = route === undefined || stopCount === 0
      ? "系統 ― 区間 ―"
      : `系統 ${route}　区間 ${section}　全 ${stopCount} 停留所`;
  };
  const showPanel = (p) => {
    for (const [name, on] of Object.entries(p.enabled || {})) if (buttons[name]) buttons[name].disabled = !on;
    buttons.clear.classList.toggle("on", !!p.clear);
    buttons.lateNight.classList.toggle("on", !!p.lateNight);
    for (let k = 0; k < 3; k++) buttons["backlight" + k].classList.toggle("on", p.backlight === k);
    $("entryRoute").textContent = p.entryRoute || "";
    $("entrySection").textContent = p.entrySection || "";
    if (p.desk) $("deskTitle").textContent = p.desk === "usable" ? "音合使用可" : "音合使用不可";
  };

  const handle = (m) => {
    switch (m.type) {
      case "snapshot":
        showRoute(m.route, m.section, m.stopCount);
        showCells(m.cells);
        showName(m.name, m.stop ? m.stop.next : "");
        showPanel(m.panel);
        $("announcement").textContent = m.announcement ? m.announcement.text : "";
        break;
      case "route":
        showRoute(m.route, m.section, m.stopCount);
        break;
      case "lampTest":
        if (m.running) {
          showCells(new Array(30).fill("8888"));
          showName("系統選別中", "");
        }
        break;
      case "stop":
        showCells(m.cells);
        showName(m.name, m.next);
        break;
      case "clear":
        if (m.on) {
          showCells(new Array(30).fill(""));
          showName("", "");
        }
        break;
      case "panel":
        showPanel(m);
        break;
      case "lateNight":
        buttons.lateNight.classList.toggle("on", m.on);
        break;
      case "backlight":
        for (let k = 0; k < 3; k++) buttons["backlight" + k].classList.toggle("on", m.state === k);
        break;
      case "announcement":
        $("announcement").textContent = m.state === "started" ? m.text : "";
        break;
      case "error":
        say(m.message || m.error);
        break;
    }
  };

  const connect = () => {
    const url = `ws://${location.host}/events`;
    ws = new WebSocket(url);
    ws.onopen = () => {
      retry = 500;
      $("conn").textContent = "接続中";
      $("conn").className = "conn on";
    };
    ws.onmessage = (e) => {
      try {
        handle(JSON.parse(e.data));
      } catch (err) {
        console.error(err);
      }
    };
    ws.onclose = () => {
      $("conn").textContent = "未接続";
      $("conn").className = "conn off";
      Object.values(buttons).forEach((b) => (b.disabled = true));
      // A renewed key shuts this page out: say so instead of only trying again.
      fetch("api/state", key ? { headers: { "X-Tarvel-Key": key } } : {})
        .then((r) => {
          if (r.status === 401) say("アクセスキーが違います。Tarvel の QR コードを読み直してください");
        })
        .catch(() => {});
      setTimeout(connect, retry);
      retry = Math.min(retry * 2, 8000);
    };
  };
  connect();
})();
