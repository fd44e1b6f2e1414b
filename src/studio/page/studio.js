// studio.js: the page's behaviour. Every text goes to the server as the user
// types; only the newest reading's reply is shown, and only one picture is
// asked for at a time, the newest wanted one next, so stale work is dropped.
// Diagnostics count bytes of the UTF-8 text; the editor counts UTF-16 units.
"use strict";

const page = document.querySelector('meta[name="studio-page"]').content;
const encoder = new TextEncoder();
const decoder = new TextDecoder();
const $ = (id) => document.getElementById(id);

const fullSide = 512;
const turningSide = 256;  // while dragging or turning the wheel
const defaultView = { azimuth: 60, elevation: 20 };

const studio = {
  readingNumber: 0,       // of the newest reading asked for
  checked: null,          // { text, reply } of the newest reading answered
  primitive: "",          // the newest primitive written
  view: { azimuth: defaultView.azimuth, elevation: defaultView.elevation, radius: 3 },
  // "auto": the ball follows the text, each new primitive looks for the one
  // that holds it; "set": the wheel has put it where it stays.
  radiusMode: "auto",
  // While not 0, pictures ask for the ball that holds the surface, and the
  // first drawn sets view.radius. Numbered, so that a picture of an older
  // primitive, or one asked for before an example was picked, cannot set
  // the ball of the newer one.
  ballSearch: 1,
  ballSearches: 1,
  pictureBusy: false,
  pictureWanted: null,    // the next picture to ask for, the newest only: { ballSearch, body }
  pictureCount: 0,
  limits: { seconds: 10, megabytes: 1024 },  // the server's, from /api/start
  pictureUrl: null,
  drag: null,
  fullSizeTimer: 0,
  readTimer: 0,
};

function post(path, body) {
  return fetch(path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(Object.assign({ page }, body)),
  });
}

// The UTF-16 index of a byte offset into the UTF-8 form of text.
function indexOfByte(text, offset) {
  return decoder.decode(encoder.encode(text).subarray(0, offset)).length;
}

// Reading the text.

function scheduleReading() {
  document.body.dataset.reading = "busy";
  clearTimeout(studio.readTimer);
  studio.readTimer = setTimeout(readText, 120);
}

async function readText() {
  const text = $("text").value;
  const digits = Number($("digits").value);
  const number = ++studio.readingNumber;
  document.body.dataset.reading = "busy";
  $("reading").className = "";
  $("reading").textContent = "reading…";
  $("primitive").classList.add("stale");
  let reply;
  try {
    const response = await post("/api/check", { text, digits: Number.isInteger(digits) ? digits : 6 });
    reply = await response.json();
    if (!response.ok) reply = { state: "stopped", message: reply.error || "refused: " + response.status };
  } catch (error) {
    reply = { state: "stopped", message: "the studio does not answer: " + error.message };
  }
  if (number !== studio.readingNumber || reply.state === "superseded") return;
  studio.checked = { text, reply };
  showReading(text, reply);
  document.body.dataset.reading = "done";
}

function showReading(text, reply) {
  const diagnostics = reply.diagnostics || [];
  showUnderlines(text, diagnostics);
  showDiagnostics(text, diagnostics);
  const reading = $("reading");
  if (reply.state === "stopped") {
    reading.className = "stopped";
    reading.textContent = reply.message;
  } else {
    const errors = diagnostics.filter((d) => d.severity === "error").length;
    const warnings = diagnostics.filter((d) => d.severity === "warning").length;
    reading.textContent = errors + " error" + (errors === 1 ? "" : "s") + ", " +
        warnings + " warning" + (warnings === 1 ? "" : "s");
    // polyprim's allocation message, here only ever the memory limit's doing.
    if (diagnostics.some((d) => /^Failed to allocate/.test(d.message))) {
      reading.className = "stopped";
      reading.textContent += ": out of memory within the limit of " + studio.limits.megabytes +
          " MB for one reading; simplify the input, or start the studio with a larger --memory-limit";
    }
  }
  const written = reply.state === "done" && reply.status === 0 || /END_/.test(reply.primitive || "");
  $("primitive").classList.remove("stale");
  $("picture").classList.toggle("stale", !written);
  if (written) {
    // Only a new primitive looks for its ball: one that is read again the
    // same keeps the picture as it is.
    if (studio.radiusMode === "auto" && reply.primitive !== studio.primitive) startBallSearch();
    studio.primitive = reply.primitive;
    $("primitive").textContent = reply.primitive;
    wantPicture(fullSide);
  } else {
    $("primitive").textContent = "";
    showNote("no primitive: " + (reply.state === "stopped" ? "the reading was stopped" : "see the errors"));
  }
}

// Underlines and the list of diagnostics.

// [start, end) in UTF-16 units of every diagnostic with a place; a place
// without length, such as the end of the text, marks one character.
function rangesOf(text, diagnostics) {
  const ranges = [];
  for (const d of diagnostics) {
    if (d.offset === null || d.offset === undefined) continue;
    const start = indexOfByte(text, d.offset);
    const end = Math.max(start + 1, indexOfByte(text, d.offset + (d.length || 0)));
    ranges.push({ start, end, severity: d.severity });
  }
  return ranges.sort((a, b) => a.start - b.start);
}

function showUnderlines(text, diagnostics) {
  const backdrop = $("backdrop");
  backdrop.textContent = "";
  let at = 0;
  for (const range of rangesOf(text, diagnostics)) {
    const start = Math.max(range.start, at);
    if (start >= range.end) continue;
    backdrop.append(text.slice(at, start));
    const mark = document.createElement("mark");
    mark.className = range.severity;
    // Past the last character there is nothing to underline: a space stands in.
    mark.textContent = start < text.length ? text.slice(start, range.end) : " ";
    backdrop.append(mark);
    at = Math.min(range.end, text.length);
  }
  // A final line end needs a character after it to take up its line.
  backdrop.append(text.slice(at) + " ");
  backdrop.scrollTop = $("text").scrollTop;
}

function describeFix(text, fixits) {
  return fixits.map((f) => {
    const old = decoder.decode(encoder.encode(text).subarray(f.offset, f.offset + f.length));
    if (f.length === 0) return "insert “" + f.replacement + "”";
    if (f.replacement === "") return "delete “" + old + "”";
    return "replace “" + old + "” with “" + f.replacement + "”";
  }).join(", ");
}

function showDiagnostics(text, diagnostics) {
  const list = $("diagnostics");
  list.textContent = "";
  for (const d of diagnostics) {
    const item = document.createElement("li");
    item.className = d.severity;
    if (d.line !== null && d.line !== undefined) {
      const where = document.createElement("span");
      where.className = "where";
      where.textContent = d.line + ":" + d.column;
      item.append(where, " ");
    }
    const severity = document.createElement("span");
    severity.className = "severity";
    severity.textContent = d.severity + ":";
    item.append(severity, " ", d.message);
    for (const note of d.notes || []) {
      const line = document.createElement("div");
      line.className = "notes";
      line.textContent = (note.line ? note.line + ":" + note.column + ": " : "") + "note: " + note.message;
      item.append(line);
    }
    if (d.fixits && d.fixits.length > 0) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "fix";
      button.textContent = "Fix: " + describeFix(text, d.fixits);
      button.addEventListener("click", () => applyFix(text, d.fixits));
      item.append(document.createElement("br"), button);
    }
    list.append(item);
  }
}

// The edits are byte ranges into the text that was read; applied from the
// last to the first, the earlier offsets stay right.
function applyFix(text, fixits) {
  const editor = $("text");
  if (editor.value !== text) return;
  let bytes = encoder.encode(text);
  for (const f of [...fixits].sort((a, b) => b.offset - a.offset)) {
    const replacement = encoder.encode(f.replacement);
    const joined = new Uint8Array(bytes.length - f.length + replacement.length);
    joined.set(bytes.subarray(0, f.offset), 0);
    joined.set(replacement, f.offset);
    joined.set(bytes.subarray(f.offset + f.length), f.offset + replacement.length);
    bytes = joined;
  }
  editor.value = decoder.decode(bytes);
  editor.focus();
  textChanged();
}

function textChanged() {
  $("save-state").textContent = "";
  scheduleReading();
}

// The picture.

// The radius asked for is the one shown, to three digits, so that a
// warning naming it names what the page shows.
function shownRadius(radius) {
  return Number(radius.toPrecision(3));
}

// Pictures asked for from now on look for the ball; one asked for before
// cannot set it.
function startBallSearch() {
  studio.ballSearch = ++studio.ballSearches;
}

// "auto" while the ball is looked for, "auto 1.42" once found, "2.41" once
// the wheel has set it, with the button that returns it to auto.
function showRadius() {
  const auto = studio.radiusMode === "auto";
  const words = [];
  if (auto) words.push("auto");
  if (studio.ballSearch === 0) words.push(String(shownRadius(studio.view.radius)));
  $("radius").textContent = words.join(" ");
  $("radius-auto").hidden = auto;
}

function followText() {
  studio.radiusMode = "auto";
  startBallSearch();
  wantPicture(fullSide);
}

function wantPicture(side) {
  const radius = studio.ballSearch !== 0 ? "auto" : shownRadius(studio.view.radius);
  studio.pictureWanted = {
    ballSearch: studio.ballSearch,
    body: {
      primitive: studio.primitive,
      width: side, height: side,
      radius, azimuth: studio.view.azimuth, elevation: studio.view.elevation,
      supersample: side === fullSide, axes: true,
    },
  };
  showRadius();
  $("angles").textContent = Math.round(studio.view.azimuth) + "°, " + Math.round(studio.view.elevation) + "°";
  askForPicture();
}

// A wish made while the ball was still to be found takes the one found.
function adoptRadius(radius) {
  studio.ballSearch = 0;
  studio.view.radius = radius;
  const next = studio.pictureWanted;
  if (next !== null && next.ballSearch !== 0) {
    next.ballSearch = 0;
    next.body.radius = shownRadius(radius);
  }
  showRadius();
}

function showNote(text, kind) {
  $("picture-note").textContent = text;
  $("picture-note").className = kind || "";
}

async function askForPicture() {
  if (studio.pictureBusy || studio.pictureWanted === null || studio.primitive === "") return;
  const wanted = studio.pictureWanted;
  studio.pictureWanted = null;
  studio.pictureBusy = true;
  try {
    const response = await post("/api/picture", wanted.body);
    if (response.ok) {
      const url = URL.createObjectURL(await response.blob());
      const picture = $("picture");
      await new Promise((done) => { picture.onload = done; picture.onerror = done; picture.src = url; });
      if (studio.pictureUrl) URL.revokeObjectURL(studio.pictureUrl);
      studio.pictureUrl = url;
      const radius = Number(response.headers.get("X-Picture-Radius"));
      if (wanted.ballSearch !== 0 && wanted.ballSearch === studio.ballSearch && radius > 0) adoptRadius(radius);
      const warning = response.headers.get("X-Picture-Warning");
      showNote(warning ? "warning: " + warning : "", warning ? "warning" : "");
      // Counted last: a picture counted has its radius and note shown.
      picture.dataset.radius = response.headers.get("X-Picture-Radius") || "";
      picture.dataset.count = String(++studio.pictureCount);
      picture.dataset.side = String(wanted.body.width);
    } else {
      showNote("no picture: " + ((await response.json()).error || response.status));
    }
  } catch (error) {
    showNote("no picture: " + error.message);
  }
  studio.pictureBusy = false;
  askForPicture();
}

function setView(azimuth, elevation) {
  studio.view.azimuth = ((azimuth % 360) + 540) % 360 - 180;
  studio.view.elevation = Math.max(-90, Math.min(90, elevation));
}

function startDrag(event) {
  const picture = $("picture");
  picture.setPointerCapture(event.pointerId);
  picture.classList.add("turning");
  studio.drag = { x: event.clientX, y: event.clientY, azimuth: studio.view.azimuth, elevation: studio.view.elevation };
  event.preventDefault();
}

function moveDrag(event) {
  if (!studio.drag) return;
  const d = studio.drag;
  // Half a degree a pixel: across the picture is a little more than a half turn.
  setView(d.azimuth - 0.5 * (event.clientX - d.x), d.elevation + 0.5 * (event.clientY - d.y));
  wantPicture(turningSide);
}

function endDrag() {
  if (!studio.drag) return;
  studio.drag = null;
  $("picture").classList.remove("turning");
  wantPicture(fullSide);
}

function turnWheel(event) {
  event.preventDefault();
  studio.radiusMode = "set";
  studio.ballSearch = 0;
  studio.view.radius = Math.max(1e-3, Math.min(1e5, studio.view.radius * Math.exp(event.deltaY * 0.0015)));
  wantPicture(turningSide);
  clearTimeout(studio.fullSizeTimer);
  studio.fullSizeTimer = setTimeout(() => wantPicture(fullSide), 250);
}

// The primitive: copy and download.

async function copyPrimitive() {
  try {
    await navigator.clipboard.writeText(studio.primitive);
    $("copy-state").textContent = "copied";
  } catch (error) {
    $("copy-state").textContent = "cannot copy: " + error.message;
  }
}

function downloadPrimitive() {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([studio.primitive], { type: "text/plain" }));
  link.download = "surface.inc";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The file and the examples.

async function save() {
  const state = $("save-state");
  state.textContent = "saving…";
  try {
    const response = await post("/api/save", { text: $("text").value });
    const reply = await response.json();
    state.textContent = response.ok ? "saved" : "not saved: " + reply.error;
  } catch (error) {
    state.textContent = "not saved: " + error.message;
  }
}

// An example's expression, without the notes after it.
function expressionOf(text) {
  const end = text.indexOf("\n\n");
  return end < 0 ? text : text.slice(0, end + 1);
}

async function start() {
  const begin = await (await fetch("/api/start")).json();
  studio.limits = begin.limits;
  const select = $("examples");
  for (const example of begin.examples) {
    const option = document.createElement("option");
    option.value = example.text;
    option.textContent = example.name.replace(/_/g, " ");
    select.append(option);
  }
  select.addEventListener("change", () => {
    if (select.value === "") return;
    $("text").value = expressionOf(select.value);
    select.value = "";
    // A new start: the ball follows the text again.
    studio.radiusMode = "auto";
    startBallSearch();
    // Read at once: a reply to the text before it must not take its ball.
    $("save-state").textContent = "";
    clearTimeout(studio.readTimer);
    readText();
  });
  if (begin.file !== null) {
    $("file-bar").hidden = false;
    $("file-name").textContent = begin.file;
    $("save").addEventListener("click", save);
    $("text").value = begin.text;
  } else {
    const torus = begin.examples.find((e) => e.name === "torus");
    $("text").value = torus ? expressionOf(torus.text) : "";
  }
  const editor = $("text");
  editor.addEventListener("input", textChanged);
  editor.addEventListener("scroll", () => { $("backdrop").scrollTop = editor.scrollTop; });
  $("digits").addEventListener("input", scheduleReading);
  $("copy").addEventListener("click", copyPrimitive);
  $("download").addEventListener("click", downloadPrimitive);
  const picture = $("picture");
  picture.addEventListener("pointerdown", startDrag);
  picture.addEventListener("pointermove", moveDrag);
  picture.addEventListener("pointerup", endDrag);
  picture.addEventListener("pointercancel", endDrag);
  picture.addEventListener("wheel", turnWheel, { passive: false });
  $("radius-auto").addEventListener("click", followText);
  for (const button of $("views").querySelectorAll("button")) {
    button.addEventListener("click", () => {
      setView(Number(button.dataset.azimuth), Number(button.dataset.elevation));
      wantPicture(fullSide);
    });
  }
  readText();
}

start();
