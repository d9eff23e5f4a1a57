// The coordinator's page: reads the center's state every two seconds and shows it. Every
// text goes in as text (never as markup), so nothing a station or a list holds can change
// the page.
"use strict";

const kRefresh = 2000;
const params = new URLSearchParams(location.search);
let exam = params.get("exam") || "";

function el(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined && text !== null) e.textContent = String(text);
  if (className) e.className = className;
  return e;
}

function fill(tableId, rows, columns, empty) {
  const body = document.querySelector("#" + tableId + " tbody");
  const fresh = document.createElement("tbody");
  if (rows.length === 0) {
    const tr = el("tr");
    const td = el("td", empty, "bos");
    td.colSpan = columns.length;
    tr.appendChild(td);
    fresh.appendChild(tr);
  }
  for (const row of rows) {
    const tr = el("tr");
    for (const c of columns) {
      const value = typeof c.value === "function" ? c.value(row) : row[c.value];
      const td = el("td", value, c.number ? "sayi" : "");
      if (c.className) td.className += " " + c.className(row);
      tr.appendChild(td);
    }
    fresh.appendChild(tr);
  }
  body.replaceWith(fresh);
}

function card(name, value, warn) {
  const c = el("div", null, warn ? "kart uyari" : "kart");
  c.appendChild(el("span", value, "sayi"));
  c.appendChild(el("span", name, "ad"));
  return c;
}

function query() {
  const q = new URLSearchParams();
  if (exam) q.set("exam", exam);
  return q.toString() ? "?" + q.toString() : "";
}

function show(state) {
  exam = state.exam;
  document.getElementById("sinav").textContent = state.exam || "(sınav seçilmedi)";
  document.title = "Sınav merkezi: " + (state.exam || "");
  const choose = document.getElementById("secim");
  choose.hidden = !state.choose || state.exams.length === 0;
  const select = document.getElementById("sinavlar");
  if (choose.hidden === false && select.options.length !== state.exams.length) {
    select.replaceChildren(...state.exams.map((e) => {
      const o = el("option", e);
      o.value = e;
      return o;
    }));
  }
  select.value = state.exam;

  const t = state.totals;
  const cards = [card("Merkezdeki kağıt", t.sheets), card("İstasyon", t.stations),
                 card("Birden çok okunan anahtar", t.duplicates, t.duplicates > 0),
                 card("Merkezsiz denetlenen", t.unchecked, t.unchecked > 0)];
  if (state.roster) {
    cards.push(card("Beklenen", t.expected), card("Okunan", t.read),
               card("Eksik", t.missing, t.missing > 0),
               card("Listede olmayan", t.notListed, t.notListed > 0));
  }
  document.getElementById("toplamlar").replaceChildren(...cards);

  fill("istasyonlar", state.stations, [
    { value: "station" }, { value: "sheets", number: true },
    { value: "state", className: (r) => "durum-" + r.state.normalize("NFD")
        .replace(/[\u0300-\u036f]/g, "").replace(/ı/g, "i") },
    { value: "perMinute", number: true }, { value: "lastSheet" },
    { value: "waiting", number: true }, { value: "refused", number: true },
    { value: "unchecked", number: true }, { value: "lastContact" },
  ], "Bu sınava bağlı istasyon yok.");

  document.getElementById("liste").hidden = !state.roster;
  if (state.roster) {
    fill("salonlar", state.groups, [
      { value: "room" }, { value: "class" }, { value: "expected", number: true },
      { value: "read", number: true }, { value: "missing", number: true },
      { value: "twice", number: true },
    ], "Liste boş.");
    fill("eksikler", state.missing, [
      { value: "room" }, { value: "class" }, { value: "number" }, { value: "name" },
    ], "Eksik öğrenci yok.");
    fill("listede-olmayanlar", state.notListed, [
      { value: "key" }, { value: "station" }, { value: "readAt" },
    ], "Listede olmayan numara okunmadı.");
  }
  fill("ikinci-okunanlar", state.duplicates, [
    { value: "key" }, { value: "readings" }, { value: "lines" },
  ], "Birden çok okunan anahtar yok.");

  const links = [["Sınavın veri dosyası", "/export.dat"],
                 ["İstasyonlar (CSV)", "/csv/istasyonlar.csv"],
                 ["Birden çok okunanlar (CSV)", "/csv/ikinci-okunanlar.csv"]];
  if (state.roster) {
    links.push(["Salonlar ve sınıflar (CSV)", "/csv/salonlar.csv"],
               ["Eksik öğrenciler (CSV)", "/csv/eksikler.csv"],
               ["Listede olmayanlar (CSV)", "/csv/listede-olmayanlar.csv"]);
  }
  document.getElementById("indir").replaceChildren(...links.map(([name, path]) => {
    const li = el("li");
    const a = el("a", name);
    a.href = path + query();
    li.appendChild(a);
    return li;
  }));

  const status = document.getElementById("durum");
  status.className = "durum";
  status.textContent = "Son güncelleme: " + state.time;
}

let timer = 0;

async function refresh() {
  clearTimeout(timer);
  const status = document.getElementById("durum");
  try {
    const response = await fetch("/api/state" + query(), { cache: "no-store",
                                                           credentials: "same-origin" });
    const state = await response.json();
    if (!response.ok) throw new Error(state.error || response.statusText);
    show(state);
  } catch (e) {
    status.className = "durum hata";
    status.textContent = "Merkeze ulaşılamıyor: " + e.message;
  } finally {
    clearTimeout(timer);
    timer = setTimeout(refresh, kRefresh);
  }
}

document.addEventListener("DOMContentLoaded", () => {
  document.getElementById("sinavlar").addEventListener("change", (e) => {
    exam = e.target.value;
    const url = new URL(location.href);
    url.searchParams.set("exam", exam);
    history.replaceState(null, "", url);
    refresh();
  });
  refresh();
});
