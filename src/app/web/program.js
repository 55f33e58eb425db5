// Put in front of the program's own script (emcc --pre-js).
//
// SDL's sound output asks for this helper of newer emscripten releases: browsers start an
// audio context suspended until the player touches the page, so it is resumed on the first
// touch, click or key (touchend too: some phones count only that as a touch).
function autoResumeAudioContext(ctx) {
  const events = ["keydown", "mousedown", "touchstart", "touchend", "pointerup"];
  const resume = () => {
    if (ctx.state === "suspended") ctx.resume().catch(() => {});
    if (ctx.state !== "suspended") for (const e of events) document.removeEventListener(e, resume, true);
  };
  for (const e of events) document.addEventListener(e, resume, true);
}

// SDL's sound output calls its mixing callback through this one too (newer releases have it
// built in): a call of the function at `ptr` of the program's table, for signatures without
// 64-bit integers.
function dynCall(sig, ptr, args) {
  return wasmTable.get(ptr).apply(null, args || []);
}
