// The walkthrough in the page with every frame drawn at the page's pixels, timed as the
// desktop's --frame-times: 768 x 1024 CSS pixels at the given pixel ratio.
//   node web/frame_times.js SITE RATIO OUT    writes OUT/frames.jsonl, prints the first frame's time
'use strict';
const fs = require('fs');
const path = require('path');
const {serve} = require('./serve.js');
const {openBrowser, page} = require('./cdp.js');

const [site, ratio, out] = process.argv.slice(2);
const server = serve(site, 0, async (port) => {
  fs.mkdirSync(out, {recursive: true});
  const b = await openBrowser();
  let status = 1;
  try {
    const p = await page(b.client, 768, 1024, +ratio);
    await b.client.Page.navigate({url: `http://127.0.0.1:${port}/?script=walkthrough.script&seed=1&frametimes=1&every=1&screen=1`});
    if (await p.waitFor('the walkthrough ends', 'window.cakeResult !== undefined', 1200)) {
      status = await p.evaluate('window.cakeResult.status');
      fs.writeFileSync(path.join(out, 'frames.jsonl'), await p.readText('/out/frames.jsonl'));
      console.log('first frame drawn ' + (await p.evaluate('Math.round(Module.firstFrameAt)')) + ' ms after the page began loading');
      // A background job (a picture decoding) stops between its steps once its idle time is up.
      console.log('background work past its idle time: at most ' + (await p.evaluate('Module._cake_idle_overrun_ms().toFixed(1)')) + ' ms');
    }
  } finally {
    await b.close();
    server.close();
  }
  process.exit(status);
});
