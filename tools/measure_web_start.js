// When each of the site's files arrived and when the title was out, five
// visits on 127.0.0.1 (the check's server, no throttling), for docs/web.md:
//   node tools/measure_web_start.js SITE_DIR
// Each row: a file's [start, end] of its download in ms since the page was asked for.
'use strict';
const path = require('path');
const h = require(path.join(__dirname, '../tests/web/harness'));
const site = path.resolve(process.argv[2] || path.join(h.root, 'build/web/site'));
(async function () {
  const server = await h.serve(site);
  const rows = {};
  for (let i = 0; i < 5; ++i) {
    await h.forEachEngine(async function (engine, browser) {
      const page = await h.open(browser, server.url, '');
      await h.waitForState(page, ['gesture']);
      await page.waitForFunction('window.quillorbGame.firstFrameMs !== undefined');
      // The font and the synthesiser may come after the title.
      await new Promise(function (resolve) { setTimeout(resolve, 1500); });
      const t = await page.evaluate(function () {
        const r = {};
        for (const e of performance.getEntriesByType('resource')) r[e.name.replace(/^.*\/|\?.*$/g, '')] = [Math.round(e.startTime), Math.round(e.responseEnd)];
        r.title = Math.round(window.quillorbGame.firstFrameMs);
        return r;
      });
      for (const k of ['quillorb.wasm', 'quillorb.data', 'libfluidsynth.wasm', 'libfluidsynth.js', 'js-synthesizer.min.js', 'TimGM6mb-songs.sf2', 'title'])
        (rows[k] = rows[k] || []).push(JSON.stringify(t[k]));
    });
  }
  for (const k in rows) console.log(k, rows[k].join(' '));
  server.close();
})();
