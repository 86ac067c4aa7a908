// The page's shots that show text against the desktop's, outside the labels: the browser draws
// the letters itself, so each label's box (from the desktop's dump of that frame, NAME.json
// beside its shot) is left out, and the rest is held to the rule shotdiff holds whole shots to.
//   node web/text_shots.js PAGE_SHOTS DESKTOP_SHOTS NAME...    exit 1 when one is over the limit
'use strict';
const fs = require('fs');
const path = require('path');
const {check, failures, openBrowser, page} = require('./cdp.js');

// As shotdiff counts: a pixel differs when a channel is more than 8 levels off, and at most
// 0.5 % of the pixels compared may.
const kLevels = 8, kMaxShare = 0.005;
// Letters reach a little past the box the desktop lays them out in (outlines, another face's
// ascent), in design points.
const kMargin = 6;

// The boxes (x, y, w, h in shot pixels, top-down) of the labels drawn in the dump's scene: each
// visible with all its parents. The shot is the design canvas at a pixel a point.
function labelBoxes(dump, height) {
  const shown = (i) => i === undefined || i < 0 || (dump.nodes[i].visible && shown(dump.nodes[i].parent));
  return dump.nodes.filter((n, i) => n.type === 'Label' && shown(i)).map((n) => {
    const [x, y, w, h] = n.bbox;
    return [x - kMargin, height - (y + h) - kMargin, w + 2 * kMargin, h + 2 * kMargin];
  });
}

// In the page: how many pixels of the two PNGs (base64) lie outside `boxes`, and how many of
// those differ; null when the two are not of one size.
const compareInPage = `async (a, b, boxes, levels) => {
  const pixels = async (data) => {
    const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))]),
                                           {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d', {willReadFrequently: true});
    ctx.drawImage(bitmap, 0, 0);
    return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
  };
  const [p, q] = [await pixels(a), await pixels(b)];
  if (p.width !== q.width || p.height !== q.height) return null;
  const masked = new Uint8Array(p.width * p.height);
  for (const [x, y, w, h] of boxes)
    for (let r = Math.max(0, Math.floor(y)); r < Math.min(p.height, Math.ceil(y + h)); ++r)
      masked.fill(1, r * p.width + Math.max(0, Math.floor(x)), r * p.width + Math.min(p.width, Math.ceil(x + w)));
  let compared = 0, differ = 0;
  for (let i = 0; i < masked.length; ++i) {
    if (masked[i]) continue;
    ++compared;
    for (let c = 0; c < 3; ++c)
      if (Math.abs(p.data[4 * i + c] - q.data[4 * i + c]) > levels) { ++differ; break; }
  }
  return {compared, differ, all: masked.length};
}`;

const [pageShots, desktopShots, ...names] = process.argv.slice(2);
(async () => {
  const b = await openBrowser();
  try {
    const p = await page(b.client, 64, 64, 1);
    for (const name of names) {
      const read = (dir, ext) => fs.readFileSync(path.join(dir, name + ext));
      const mine = read(pageShots, '.png'), theirs = read(desktopShots, '.png');
      const height = mine.readUInt32BE(20);  // the PNG header's height
      const boxes = labelBoxes(JSON.parse(read(desktopShots, '.json')), height);
      const r = await p.evaluate(`(${compareInPage})(${JSON.stringify(mine.toString('base64'))},
        ${JSON.stringify(theirs.toString('base64'))}, ${JSON.stringify(boxes)}, ${kLevels})`);
      const share = r && r.compared ? r.differ / r.compared : 1;
      check(!!r && boxes.length > 0 && share <= kMaxShare,
            name + ' outside its ' + boxes.length + ' labels (' + (r ? (100 * (1 - r.compared / r.all)).toFixed(1) : '?') +
            ' % of the shot): ' + (100 * share).toFixed(3) + ' % of pixels differ by more than ' + kLevels + ' levels');
    }
  } catch (e) {
    check(false, 'the text shots compared: ' + (e && e.stack || e));
  } finally {
    await b.close();
  }
  process.exit(failures.length ? 1 : 0);
})();
