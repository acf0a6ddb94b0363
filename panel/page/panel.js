// The panel's page: it listens to the server's events and draws what the board sends.
"use strict";

const token = document.querySelector('meta[name="kalvesta-token"]').content;
const body = document.body;
const colours = ["#1f5fbf", "#c0392b"];
const rollingWindow = 4000; // samples per channel on the rolling chart

function $(id) { return document.getElementById(id); }
function count(name, by) { body.dataset[name] = String(Number(body.dataset[name]) + by); }

// ---- Calls and errors ------------------------------------------------------------------
const lastCalls = new Map();
const errors = [];

function noteCalls(calls) {
  if (!calls) return;
  for (const call of calls) lastCalls.set(call.key, call);
  const rows = [...lastCalls.keys()].sort().map((name) => {
    const call = lastCalls.get(name);
    const row = document.createElement("tr");
    if (!call.ok) row.className = "failed";
    for (const text of [call.name, call.code === null ? "–" : String(call.code), call.meaning]) {
      const cell = document.createElement("td");
      cell.textContent = text;
      row.appendChild(cell);
    }
    return row;
  });
  $("calls").replaceChildren(...rows);
}

function showError(text) {
  const stamped = new Date().toLocaleTimeString() + "  " + text;
  if (errors.length && errors[0].endsWith("  " + text)) errors[0] = stamped; // the same error again
  else errors.unshift(stamped);
  errors.length = Math.min(errors.length, 12);
  $("error-list").replaceChildren(...errors.map((line) => {
    const item = document.createElement("li");
    item.textContent = line;
    return item;
  }));
  $("errors").hidden = false;
  count("errors", 1);
}

function noteEvent(event) {
  noteCalls(event.calls);
  for (const error of event.errors || []) showError(error);
}

// ---- Plots -----------------------------------------------------------------------------
function niceStep(span, parts) {
  const raw = span / parts;
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  for (const factor of [1, 2, 5]) if (raw <= factor * power) return factor * power;
  return 10 * power;
}

function label(value) { return Number(value.toPrecision(6)).toString(); }

// series: [{values, name}]; x: {start, step, title} in the x axis' own units per sample;
// yTitle: the value axis' title. Draws into the canvas and records how many points it drew.
function drawPlot(canvas, series, x, yTitle) {
  // As wide as the page gives it, drawn at that size rather than stretched.
  const shown = Math.round(canvas.clientWidth);
  if (shown > 0 && canvas.width !== shown) canvas.width = shown;
  const g = canvas.getContext("2d");
  const w = canvas.width, h = canvas.height;
  // The legend has a row of its own above the plot, so that it never hides a trace.
  const left = 70, right = 16, legendRow = 22, top = legendRow + 8, bottom = 44;
  const pw = w - left - right, ph = h - top - bottom;
  g.clearRect(0, 0, w, h);
  g.fillStyle = "white";
  g.fillRect(0, 0, w, h);
  g.font = "12px sans-serif";

  let low = Infinity, high = -Infinity, longest = 0, points = 0;
  for (const s of series) {
    longest = Math.max(longest, s.values.length);
    for (const v of s.values) { low = Math.min(low, v); high = Math.max(high, v); }
  }
  if (!isFinite(low)) { low = -1; high = 1; }
  if (high - low < 1e-9) { low -= 1; high += 1; }
  const margin = (high - low) * 0.05;
  low -= margin; high += margin;
  const xFrom = x.start, xTo = x.start + Math.max(longest - 1, 1) * x.step;
  const xOf = (i) => left + ((x.start + i * x.step - xFrom) / (xTo - xFrom)) * pw;
  const yOf = (v) => top + ((high - v) / (high - low)) * ph;

  g.strokeStyle = "#ddd";
  g.fillStyle = "#333";
  g.textAlign = "right";
  const yStep = niceStep(high - low, 6);
  for (let t = Math.ceil(low / yStep) * yStep; t <= high; t += yStep) {
    g.beginPath(); g.moveTo(left, yOf(t)); g.lineTo(left + pw, yOf(t)); g.stroke();
    g.fillText(label(t), left - 6, yOf(t) + 4);
  }
  g.textAlign = "center";
  const xStep = niceStep(xTo - xFrom, 8);
  for (let t = Math.ceil(xFrom / xStep) * xStep; t <= xTo + 1e-9; t += xStep) {
    const px = left + ((t - xFrom) / (xTo - xFrom)) * pw;
    g.beginPath(); g.moveTo(px, top); g.lineTo(px, top + ph); g.stroke();
    g.fillText(label(t), px, top + ph + 16);
  }
  g.strokeStyle = "#444";
  g.strokeRect(left, top, pw, ph);
  g.fillText(x.title, left + pw / 2, h - 8);
  g.save();
  g.translate(16, top + ph / 2);
  g.rotate(-Math.PI / 2);
  g.fillText(yTitle, 0, 0);
  g.restore();

  series.forEach((s, c) => {
    g.strokeStyle = g.fillStyle = colours[c % 2];
    g.lineWidth = 1.3;
    if (s.values.length === 1) {
      g.beginPath(); g.arc(xOf(0), yOf(s.values[0]), 3, 0, 2 * Math.PI); g.fill();
    } else {
      g.beginPath();
      s.values.forEach((v, i) => (i ? g.lineTo(xOf(i), yOf(v)) : g.moveTo(xOf(i), yOf(v))));
      g.stroke();
    }
    points += s.values.length;
  });
  // The legend, in its row above the plot, one entry after the other.
  g.textAlign = "left";
  let lx = left;
  const ly = legendRow - 6;
  const legend = [];
  series.forEach((s, c) => {
    g.strokeStyle = g.fillStyle = colours[c % 2];
    g.lineWidth = 2;
    g.beginPath(); g.moveTo(lx, ly - 4); g.lineTo(lx + 20, ly - 4); g.stroke();
    g.fillStyle = "#222";
    g.fillText(s.name, lx + 26, ly);
    const width = 26 + g.measureText(s.name).width;
    legend.push({ left: lx, right: lx + width, bottom: ly + 4 });
    lx += width + 24;
  });
  // Where the legend and the plot lie, for the page's tests.
  canvas.dataset.legendBottom = String(Math.max(0, ...legend.map((l) => l.bottom)));
  canvas.dataset.plotTop = String(top);
  canvas.dataset.points = String(points);
  return points;
}

// The axes' titles from what the board description says of the record: time where it gives
// the sample period, the unit where it gives one, raw values where not.
function timeAxis(periodUs, firstIndex) {
  if (!periodUs) return { start: firstIndex, step: 1, title: "sample index" };
  return { start: (firstIndex * periodUs) / 1000, step: periodUs / 1000, title: "time (ms)" };
}

function valueTitle(channels) {
  const units = [...new Set(channels.map((c) => (c.unit ? `${c.unit.quantity} (${c.unit.symbol})` : "raw")))];
  return units.join(" / ");
}

function unitName(unit) { return unit ? " " + unit.symbol : " raw"; }

// Samples in the unit the description gives (its scale applied), raw where it gives none.
function scaled(samples, unit) { return unit && unit.scale !== 1 ? samples.map((s) => s * unit.scale) : samples; }

// A meter reading: its value in the description's unit, or the raw word labelled raw.
function showReading(id, reading) {
  const unit = $(id + "-unit");
  if (reading === null) {
    $(id).textContent = "error";
    unit.textContent = "";
  } else if (reading.symbol === null) {
    $(id).textContent = String(reading.value);
    unit.textContent = "raw";
  } else {
    $(id).textContent = reading.value.toFixed(4);
    unit.textContent = reading.symbol;
  }
}

// ---- What the events carry -------------------------------------------------------------
function showReadings(event) {
  for (const reading of event.channels) {
    const n = reading.channel;
    showReading("v" + n, reading.voltage);
    showReading("i" + n, reading.current);
  }
  count("readings", 1);
}

let lastCapture = null;

// The last capture's samples: index, then one column per channel, raw sample values (one
// capture, so no read column as the command-line tool's repeated reads have).
function captureCsv(capture) {
  const lines = ["index," + capture.channels.map((c) => `channel_${c.channel}`).join(",")];
  const longest = Math.max(...capture.channels.map((c) => c.samples.length));
  for (let i = 0; i < longest; i++) {
    lines.push([i, ...capture.channels.map((c) => (i < c.samples.length ? c.samples[i] : ""))].join(","));
  }
  return lines.join("\n") + "\n";
}

function downloadCapture() {
  if (!lastCapture) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([captureCsv(lastCapture)], { type: "text/csv" }));
  link.download = "scope.csv";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function showScope(event) {
  if (!event.channels.length) return;
  lastCapture = event;
  if (!stopped) $("scope-csv").disabled = false;
  const series = event.channels.map((c) => ({
    values: scaled(c.samples, c.unit), name: `channel ${c.channel} (${c.unit ? c.unit.symbol : "raw"}, ${c.samples.length} samples)` }));
  const drawn = drawPlot($("scope"), series, timeAxis(event.period_us, 0), valueTitle(event.channels));
  body.dataset.scopePoints = String(drawn);
}

const rolling = { channels: [[], []], units: [null, null], period: null, first: 0, drawn: 0, lastRead: null, dirty: false };

function showRolling(event) {
  if (!event.channels) return;
  if (event.read !== null && rolling.lastRead !== null && event.read !== rolling.lastRead + 1) {
    showError(`rolling read ${event.read} follows read ${rolling.lastRead}: reads were missed`);
  }
  rolling.lastRead = event.read;
  rolling.period = event.period_us;
  event.channels.forEach((c, i) => {
    const kept = rolling.channels[i];
    kept.push(...c.samples);
    if (kept.length > rollingWindow) kept.splice(0, kept.length - rollingWindow);
    rolling.units[i] = c.unit;
  });
  // Where the description gives the first sample's time, the window's start follows it;
  // else the samples are counted from the first one the panel drew.
  const firstIndex = event.first_sample_s !== null && event.period_us ? Math.round((event.first_sample_s * 1e6) / event.period_us)
    : rolling.drawn;
  rolling.drawn = (rolling.drawn || 0) + event.channels[0].samples.length;
  rolling.first = firstIndex + event.channels[0].samples.length - rolling.channels[0].length;
  count("rollingReads", 1);
  if (!rolling.dirty) {
    rolling.dirty = true;
    requestAnimationFrame(drawRolling);
  }
}

function drawRolling() {
  rolling.dirty = false;
  const channels = rolling.channels.map((values, i) => ({ unit: rolling.units[i], values }));
  const series = channels.map((c, i) => ({ values: scaled(c.values, c.unit), name: `channel ${i + 1}${unitName(c.unit)}` }));
  const drawn = drawPlot($("rolling"), series, timeAxis(rolling.period, Math.max(rolling.first, 0)), valueTitle(channels));
  body.dataset.rollingPoints = String(drawn);
}

function showState(state) {
  if (state.mode === "watch") {
    showWatch(state);
    return;
  }
  noteCalls(state.calls);
  if (state.info && state.info.texts) showInfo(state.info);
  setRolling(state.rolling, state.rolling_stopped_by);
  $("scope-continuous").checked = state.scope_continuous;
}

function showInfo(event) {
  const names = { _INFO_BOOT: "boot", _INFO_APPLI: "application", _INFO_APPLI_ENCOURS: "running" };
  $("info").replaceChildren(...Object.entries(event.texts).flatMap(([name, text]) => {
    const dt = document.createElement("dt");
    dt.textContent = names[name] || name;
    const dd = document.createElement("dd");
    dd.textContent = text === null ? "(failed)" : text;
    return [dt, dd];
  }));
}

function setRolling(on, why) {
  $("rolling-status").textContent = on ? "running" : "stopped" + (why ? ` (${why})` : "");
  if (stopped) return;
  $("rolling-start").disabled = on;
  $("rolling-stop").disabled = !on;
}

// After Quit: nothing on the page is live any more, and nothing can be asked.
let stopped = false;
function showStopped() {
  stopped = true;
  events.close();
  body.classList.add("stopped-panel");
  $("stopped").hidden = false;
  $("link").textContent = "panel stopped";
  $("link").className = "link down";
  for (const cell of ["v1", "i1", "v2", "i2"]) $(cell).textContent = "–";
  for (const control of document.querySelectorAll("button, input, select")) control.disabled = true;
}

// ---- Watch mode: a served board, followed, never driven ---------------------------------
let watching = false;
const servedRows = new Map(); // by the row's id, in the order first seen
const mostServedRows = 200;

function showWatch(state) {
  if (!watching) {
    watching = true;
    body.classList.add("watching");
    // Nothing here drives the board: its sections and controls go, Quit (the panel's own) stays.
    for (const section of document.querySelectorAll(".drives")) section.hidden = true;
    for (const control of document.querySelectorAll(".drives button, .drives input, .drives select")) control.disabled = true;
    $("watch").hidden = false;
  }
  $("watch-board").textContent = String(state.board);
  $("watch-server").textContent = state.server;
  showLink(state.link);
  if (state.lease) showLease(state.lease);
  servedRows.clear();
  for (const row of state.served) showServed(row);
  if (state.missed) showMissed({ count: 0, total: state.missed });
}

function showLink(link) {
  if (!link) return;
  $("link").textContent = link.up ? "watching" : (link.refused ? "refused: " : "no link to the server: ") + link.reason;
  $("link").className = link.up ? "link up" : "link down";
  if (!link.up) showError("board server: " + link.reason);
}

function showLease(lease) {
  $("lease-owner").textContent = lease.owner ? lease.owner.client : lease.resetting ? "none (being reset)" : "none (free)";
  $("lease-since").textContent = lease.owner ? lease.owner.since : "–";
  $("lease-waiters").replaceChildren(...lease.waiters.map((w) => {
    const item = document.createElement("li");
    item.textContent = `${w.client} (asked ${w.since})`;
    return item;
  }));
}

// A result word in the description's unit, or the raw word labelled raw.
function readingText(r) {
  if (r.symbol !== null) return `${r.name} ${Number(r.value.toPrecision(6))} ${r.symbol}`;
  return r.name === "raw" ? `raw ${r.raw}` : `${r.name} ${r.raw} raw`;
}

function showServed(row) {
  const cells = [row.seq, row.time_ms, row.client, row.export, row.class, row.code, row.size, row.status, row.reply,
    row.result, row.readings.map(readingText).join(", ")];
  const line = document.createElement("tr");
  for (const text of cells) {
    const cell = document.createElement("td");
    cell.textContent = text;
    line.appendChild(cell);
  }
  servedRows.set(row.id, line); // a fetch completes the row of its send
  while (servedRows.size > mostServedRows) servedRows.delete(servedRows.keys().next().value);
  $("served").replaceChildren(...servedRows.values());
  count("served", 1);
}

function showMissed(event) {
  $("watch-missed").hidden = false;
  $("watch-missed").textContent = `${event.total} events were not sent to this panel (it fell behind the board); ` +
    "the lease shown is as it is now";
}

// A sample period and count as typed: whole numbers, 0 (the board's own) when left empty.
function wordOf(id) {
  const value = Number($(id).value);
  return Number.isInteger(value) && value >= 0 ? value : 0;
}
function scopeRequest() {
  return { channels: $("scope-channels").value, period_us: wordOf("scope-period"), samples: wordOf("scope-samples") };
}

// ---- Requests --------------------------------------------------------------------------
async function call(path, payload) {
  try {
    const response = await fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Kalvesta-Token": token },
      body: JSON.stringify(payload || {}),
    });
    if (!response.ok) {
      showError(`${path}: ${response.status} ${(await response.text()).trim()}`);
      return null;
    }
    return await response.json();
  } catch (error) {
    showError(`${path}: ${error}`);
    return null;
  }
}

$("scope-capture").onclick = () => call("/api/scope", scopeRequest());
// Turned off, the capture takes no period or count.
$("scope-continuous").onchange = () =>
  call("/api/scope/continuous", $("scope-continuous").checked ? { on: true, ...scopeRequest() } : { on: false });
$("scope-csv").onclick = downloadCapture;
$("rolling-start").onclick = () => {
  rolling.channels = [[], []];
  rolling.lastRead = null;
  rolling.drawn = 0;
  call("/api/rolling/start", { period_us: wordOf("rolling-period"), samples: wordOf("rolling-samples") });
};
$("rolling-stop").onclick = () => call("/api/rolling/stop", {});
$("quit").onclick = async () => {
  if (await call("/api/quit", {})) showStopped();
};

// ---- The event stream ------------------------------------------------------------------
const handlers = {
  state: showState,
  info: (e) => { noteEvent(e); showInfo(e); },
  meters_started: noteEvent,
  readings: (e) => { noteEvent(e); showReadings(e); },
  scope: (e) => { noteEvent(e); showScope(e); },
  rolling: (e) => { noteEvent(e); showRolling(e); },
  rolling_started: (e) => { noteEvent(e); setRolling(e.rolling, ""); },
  rolling_stopped: (e) => setRolling(false, e.reason),
  lease: (e) => { showLink(e.link); showLease(e.lease); },
  served: showServed,
  missed: showMissed,
  link: (e) => showLink(e.link),
  served_damaged: (e) => showError("a served call's line that is not a call: " + e.reason),
  dropped: (e) => showError(`${e.count} events were dropped: the page was sent more than it is given a second`),
};

const events = new EventSource("/api/events?token=" + encodeURIComponent(token));
events.onopen = () => { $("link").textContent = watching ? "watching" : "live"; $("link").className = "link up"; };
events.onerror = () => {
  if (stopped) return;
  // The browser tries again by itself; until then nothing shown is live.
  $("link").textContent = "no connection to the panel";
  $("link").className = "link down";
  for (const cell of ["v1", "i1", "v2", "i2"]) $(cell).textContent = "–";
};
for (const [name, handle] of Object.entries(handlers)) {
  events.addEventListener(name, (message) => handle(JSON.parse(message.data)));
}
setRolling(false, "");
