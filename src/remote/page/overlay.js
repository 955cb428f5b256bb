// The overlay's script: follows the event stream and shows the stop, the next stop and the lit fares.
"use strict";
(() => {
  // The key comes once in the address the streaming program was given; the page takes it out of the
  // address at once (so it stays out of the history and of a shared screen). The stream carries the
  // cookie the page came with, never the key in its address.
  if (new URLSearchParams(location.search).has("key")) history.replaceState(null, "", location.pathname);
  const $ = (id) => document.getElementById(id);
  const fares = (cells) => {
    const box = $("fares");
    box.textContent = "";
    (cells || []).forEach((v, i) => {
      if (v === "") return;
      const f = document.createElement("span");
      f.className = "fare";
      const no = document.createElement("span");
      no.className = "no";
      no.textContent = String(i + 1);
      f.append(no, v);
      box.appendChild(f);
    });
  };
  const stop = (s) => {
    $("name").textContent = s ? s.name : "";
    $("next").textContent = s && s.next ? "その次 " + s.next : "";
    fares(s ? s.cells : []);
  };
  const connect = () => {
    const ws = new WebSocket(`ws://${location.host}/events`);
    ws.onmessage = (e) => {
      const m = JSON.parse(e.data);
      if (m.type === "snapshot") {
        $("route").textContent = m.stopCount ? `系統 ${m.route}` : "";
        document.body.classList.toggle("cleared", !!m.clear);
        stop(m.stop);
      } else if (m.type === "route") {
        $("route").textContent = `系統 ${m.route}`;
      } else if (m.type === "stop") {
        stop(m);
      } else if (m.type === "clear") {
        document.body.classList.toggle("cleared", m.on);
      }
    };
    ws.onclose = () => setTimeout(connect, 1000);
  };
  connect();
})();
