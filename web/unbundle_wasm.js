// js-synthesizer ships FluidSynth's WebAssembly inside libfluidsynth.js as a
// base64 data URI, a third larger than the binary. This writes the binary
// beside the script and leaves the script without it; the page hands the
// binary to the script as Module.wasmBinary (web/page.js), which emscripten's
// loader takes instead of the data URI.
//   node web/unbundle_wasm.js IN.js OUT.js OUT.wasm
'use strict';
const fs = require('fs');
const [input, script, binary] = process.argv.slice(2);
const text = fs.readFileSync(input, 'utf8');
const uri = /(function findWasmBinary\(\)\{var f=")data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/;
const found = uri.exec(text);
if (!found) {
  console.error('unbundle_wasm: no WebAssembly data URI in ' + input + ' (another js-synthesizer version?)');
  process.exit(1);
}
const wasm = Buffer.from(found[2], 'base64');
if (wasm.readUInt32BE(0) !== 0x0061736d) {
  console.error('unbundle_wasm: the data URI in ' + input + ' is not WebAssembly');
  process.exit(1);
}
fs.writeFileSync(binary, wasm);
fs.writeFileSync(script, text.replace(uri, '$1data:application/octet-stream;base64,"'));
