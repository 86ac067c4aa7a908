// The page in a real browser: headless Chromium driven over the DevTools protocol.
//   node web/browser_test.js SITE OUT DESKTOP_TRACE
// 1. plays the walkthrough script in the page at 768 x 1024 and keeps its trace, frame times and
//    shots in OUT (the scene order must be the desktop trace's; the shots are compared by the caller),
//    handing pictures over as in play: the photo must be downloaded and share must go to a
//    browser's share, each picture named as the desktop names it;
// 2. in the page as a person plays it: share must download where the browser cannot share,
//    Escape and the browser's back must be the back key, a
//    tap (touch events) on the play button, a click on the next button and a drag of the
//    flour (mouse events) must reach the game, the sounds it played must decode, and hiding
//    the page must pause it;
// 3. a reload must find the store the first visit wrote, and a browser without WebAssembly
//    must get the page's message.
// Prints what failed and exits 1, or 0 when all held.
'use strict';
const fs = require('fs');
const path = require('path');
const {serve} = require('./serve.js');
const {sleep, check, failures, lines, openBrowser, page, downloadsInto} = require('./cdp.js');

const [site, out, desktopTrace] = process.argv.slice(2);
const running = (events) => events.filter((e) => e.ev === 'running').map((e) => e.name);
// The trace as the page has written it so far.
const traceOf = async (p) => lines(await p.readText('/out/trace.jsonl'));
// How long the page may take to answer an input or a change: far beyond a slow, busy machine,
// since each wait ends as soon as the answer is there.
const kAnswer = 60;
async function waitForEvent(p, what, test, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(250)) {
    const hit = (await traceOf(p)).find(test);
    if (hit) return hit;
  }
  check(false, what + ' (within ' + seconds + ' s)');
  return null;
}

// A browser that shares files, as a tablet's does: what the page hands it is kept in
// window.cakeShared (each call's files) instead of the share sheet.
const shareRecorder = `(() => {
  window.cakeShared = [];
  const files = (d) => (d && Array.isArray(d.files) ? d.files : []);
  Object.defineProperty(Navigator.prototype, 'canShare', {configurable: true, value: (d) => files(d).length > 0});
  Object.defineProperty(Navigator.prototype, 'share', {configurable: true,
    value: (d) => { window.cakeShared.push(files(d)); return Promise.resolve(); }});
})();`;
// A browser without the Web Share API, as desktop browsers are.
const noShare = 'delete Navigator.prototype.share; delete Navigator.prototype.canShare;';

// The name the desktop gives a picture it hands over: when it was taken, to the second.
function takenNow(name) {
  const m = /^cakeparty-(\d{4})-(\d\d)-(\d\d)-(\d\d)(\d\d)(\d\d)\.png$/.exec(name || '');
  if (!m) return false;
  const at = new Date(+m[1], m[2] - 1, +m[3], +m[4], +m[5], +m[6]);
  return Math.abs(Date.now() - at) < 10 * 60 * 1000;
}
// Each download finished so far (as downloadsInto lists them) is the picture at `file` in the
// page, under a name as the desktop gives; `what` says which button.
async function checkDownloads(p, downloads, count, file, what) {
  for (const end = Date.now() + kAnswer * 1000; Date.now() < end && downloads.length < count;) await sleep(200);
  check(downloads.length === count, what + ' downloads ' + count + ' picture (' + downloads.length + ')');
  const d = downloads[count - 1];
  if (!d) return;
  check(takenNow(d.name), what + ' names the download as the desktop names a picture (' + d.name + ')');
  const want = await p.readBytes(file);
  check(fs.existsSync(d.file) && fs.readFileSync(d.file).equals(want) && want.subarray(1, 4).toString() === 'PNG',
        what + ' downloads the game\'s picture, ' + want.length + ' bytes of PNG');
}

async function walkthrough(base) {
  const b = await openBrowser();
  try {
    const p = await page(b.client, 768, 1024, 1);
    const started = Date.now();
    // Pictures are handed over as in play: the photo downloaded, the share sheet recorded.
    const downloaded = fs.mkdtempSync(path.join(out, 'downloads-'));
    const downloads = await downloadsInto(b.client, downloaded);
    await b.client.Page.addScriptToEvaluateOnNewDocument({source: shareRecorder});
    await b.client.Page.navigate({url: base + '?script=walkthrough.script&seed=1&frametimes=1&handover=1'});
    if (!(await p.waitFor('the walkthrough ends in the page', 'window.cakeResult !== undefined', 600))) return;
    const status = await p.evaluate('window.cakeResult.status');
    check(status === 0, 'the walkthrough plays to its end in the page (status ' + status + ')');
    const firstFrame = await p.evaluate('Module.firstFrameAt');
    fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify({firstFrameMs: firstFrame, runSeconds: (Date.now() - started) / 1000}));
    const trace = await p.readText('/out/trace.jsonl');
    fs.writeFileSync(path.join(out, 'trace.jsonl'), trace);
    fs.writeFileSync(path.join(out, 'frames.jsonl'), await p.readText('/out/frames.jsonl'));
    const shots = path.join(out, 'shots');
    fs.mkdirSync(shots, {recursive: true});
    const names = await p.evaluate("Module.FS.readdir('/out/shots').filter((n) => n.endsWith('.png'))");
    for (const n of names) fs.writeFileSync(path.join(shots, n), await p.readBytes('/out/shots/' + n));
    // The photo button's picture downloaded; share's given to the browser's share, not downloaded.
    const handed = (call) => lines(trace).filter((e) => e.ev === 'bridge' && e.call === call).map((e) => '/run/data/' + path.basename(e.arg));
    const photos = handed('saveToGallry'), shares = handed('Open_Share_Sheet');
    check(photos.length === 1 && shares.length === 1, 'the walkthrough takes a photo and shares (' + photos.length + ', ' + shares.length + ')');
    if (photos.length) await checkDownloads(p, downloads, 1, photos[0], 'the photo button');
    const shared = await p.evaluate('window.cakeShared.map((files) => files.map((f) => ({name: f.name, type: f.type})))');
    const file = shared.length === 1 && shared[0].length === 1 ? shared[0][0] : null;
    check(!!file && file.type === 'image/png' && takenNow(file.name),
          'share hands the browser one PNG picture, named as the desktop names it (' + JSON.stringify(shared) + ')');
    if (file && shares.length) {
      const bytes = Buffer.from(await p.evaluate(p.base64('window.cakeShared[0][0].arrayBuffer().then((a) => new Uint8Array(a))')), 'base64');
      check(bytes.equals(await p.readBytes(shares[0])), 'share hands over the game\'s picture');
    }
    check(downloads.length === 1, 'what the browser shares is not downloaded too (' + downloads.length + ' downloads)');
    const want = running(lines(fs.readFileSync(desktopTrace, 'utf8'))), got = running(lines(trace));
    check(JSON.stringify(got) === JSON.stringify(want),
          'the scenes run in the desktop\'s order (' + got.length + ' of ' + want.length + ')' +
          (JSON.stringify(got) === JSON.stringify(want) ? '' : ': ' + got.join(' ') + ' | desktop: ' + want.join(' ')));
  } finally {
    await b.close();
  }
}

// Waits until the game's clock reaches `t` seconds.
const waitGameTime = (p, t, what) => p.waitFor(what, `Module._cake_game_time() >= ${t}`, 60);

// Design point (origin bottom-left) -> CSS pixel of a 768 x 1024 page at ratio 1.
const css = (x, y) => ({x, y: 1024 - y});

async function playing(base) {
  const b = await openBrowser();
  try {
    const p = await page(b.client, 768, 1024, 1);
    const {Input, Page} = b.client;
    const downloads = await downloadsInto(b.client, fs.mkdtempSync(path.join(out, 'downloads-')));
    await Page.addScriptToEvaluateOnNewDocument({source: noShare});
    await Page.navigate({url: base + '?trace=1&seed=1'});
    const main = await waitForEvent(p, 'the main screen runs', (e) => e.ev === 'running' && e.name === 'MainScreen', 60);
    if (!main || !(await waitGameTime(p, main.t + 5, 'the main screen\'s buttons arrive'))) return;
    // The share button where the browser cannot share: the picture is downloaded instead.
    const share = css(53, 984.5);
    await Input.dispatchMouseEvent({type: 'mousePressed', x: share.x, y: share.y, button: 'left', clickCount: 1});
    await Input.dispatchMouseEvent({type: 'mouseReleased', x: share.x, y: share.y, button: 'left', clickCount: 1});
    const shared = await waitForEvent(p, 'the share button reaches the game', (e) => e.ev === 'bridge' && e.call === 'Open_Share_Sheet', kAnswer);
    if (!shared) return;
    await checkDownloads(p, downloads, 1, '/data/Image_Save.png', 'share without the browser\'s share');
    // The main screen takes keys again once the button's press is over.
    if (!(await waitGameTime(p, shared.t + 1, 'the share button\'s press ends'))) return;
    // Escape, then the browser's back: each the back key, which the main screen answers with
    // the quit question (the shell's getInstance call).
    const asked = async () => (await traceOf(p)).filter((e) => e.ev === 'bridge' && e.call === 'getInstance').length;
    await Input.dispatchKeyEvent({type: 'keyDown', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
    await Input.dispatchKeyEvent({type: 'keyUp', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
    check(!!(await waitForEvent(p, 'Escape is the back key', (e) => e.ev === 'bridge' && e.call === 'getInstance', kAnswer)),
          'Escape is the back key');
    const before = await asked();
    await p.evaluate('history.back()');
    for (const end = Date.now() + kAnswer * 1000; Date.now() < end && (await asked()) === before;) await sleep(200);
    check((await asked()) === before + 1, 'the browser\'s back is the back key');
    // A finger on the play button.
    const play = css(389, 246);
    await Input.dispatchTouchEvent({type: 'touchStart', touchPoints: [{x: play.x, y: play.y}]});
    await sleep(50);
    await Input.dispatchTouchEvent({type: 'touchEnd', touchPoints: []});
    const start = await waitForEvent(p, 'a tap on the play button reaches the game', (e) => e.ev === 'running' && e.name === 'NewScreen', kAnswer);
    check(!!start, 'a tap on the play button reaches the game');
    if (!start || !(await waitGameTime(p, start.t + 3, 'the start screen\'s lock ends'))) return;
    // The mouse on the next button, then the flour dragged to the bowl.
    const next = css(399, 185);
    await Input.dispatchMouseEvent({type: 'mousePressed', x: next.x, y: next.y, button: 'left', clickCount: 1});
    await Input.dispatchMouseEvent({type: 'mouseReleased', x: next.x, y: next.y, button: 'left', clickCount: 1});
    const batter = await waitForEvent(p, 'a click on the next button reaches the game', (e) => e.ev === 'running' && e.name === 'CakeMaker_View', kAnswer);
    if (!batter || !(await waitGameTime(p, batter.t + 4.5, 'the flour comes in'))) return;
    const from = css(156, 290.4), to = css(450, 362.4);
    await Input.dispatchMouseEvent({type: 'mousePressed', x: from.x, y: from.y, button: 'left', clickCount: 1});
    for (let k = 1; k <= 30; ++k) {
      await Input.dispatchMouseEvent({type: 'mouseMoved', x: from.x + (to.x - from.x) * k / 30, y: from.y + (to.y - from.y) * k / 30, button: 'left', buttons: 1});
      await sleep(16);
    }
    await Input.dispatchMouseEvent({type: 'mouseReleased', x: to.x, y: to.y, button: 'left', clickCount: 1});
    const poured = await waitForEvent(p, 'a drag of the flour reaches the game', (e) => e.ev === 'effect' && e.file === 'Flour Pour in Bowl.mp3', kAnswer);
    check(!!poured, 'a drag of the flour reaches the game');
    // The sounds played so far, decoded by the browser from the pack's MP3 files.
    const decoded = await p.evaluate('Promise.all([...Module.cakeAudio.buffers.values()]).then((b) => [b.length, b.filter((x) => x && x.duration > 0).length])');
    check(decoded[0] > 0 && decoded[1] === decoded[0], 'the browser decodes the sounds the game played (' + decoded[1] + ' of ' + decoded[0] + ')');
    // The page hidden and shown again (the browser's visibility, as a tab switch gives it).
    const setHidden = (hidden) => p.evaluate(`Object.defineProperty(document, 'hidden', {configurable: true, get: () => ${hidden}});
                                              document.dispatchEvent(new Event('visibilitychange')); true`);
    await setHidden(true);
    check(!!(await waitForEvent(p, 'hiding the page pauses the game', (e) => e.ev === 'pause', kAnswer)), 'hiding the page pauses the game');
    await setHidden(false);
    check(!!(await waitForEvent(p, 'showing it again resumes the game', (e) => e.ev === 'resume', kAnswer)), 'showing it again resumes the game');
    // The store the launch flushed is in IndexedDB: a reload reads it back, and the launch
    // then clears the rotation flags it only clears for a store that has its entries.
    await p.waitFor('the store is copied to IndexedDB', '(window.cakeStored || 0) > 0', kAnswer);
    const first = await traceOf(p);
    check(!first.some((e) => e.ev === 'setting' && /^SpineDataFlag_/.test(e.key)), 'a first visit starts with an empty store');
    await Page.reload({ignoreCache: true});
    await p.waitFor('the page starts again', 'window.cakeStarted !== undefined', 60);
    const kept = await waitForEvent(p, 'a reload keeps the stored settings',
                                    (e) => e.ev === 'setting' && /^SpineDataFlag_/.test(e.key), kAnswer);
    check(!!kept, 'a reload keeps the stored settings');
  } finally {
    await b.close();
  }
}

// A browser without WebAssembly gets a message instead of the game.
async function withoutWebAssembly(base) {
  const b = await openBrowser();
  try {
    const p = await page(b.client, 768, 1024, 1);
    await b.client.Page.addScriptToEvaluateOnNewDocument({source: 'delete window.WebAssembly;'});
    await b.client.Page.navigate({url: base});
    const what = 'the page tells that WebAssembly is missing';
    if (await p.waitFor(what, "(() => { const n = document.getElementById('nowasm'), l = document.getElementById('loading'); return !!n && !n.hidden && l.hidden; })()", kAnswer))
      check(true, what);
  } finally {
    await b.close();
  }
}

const server = serve(site, 0, async (port) => {
  const base = 'http://127.0.0.1:' + port + '/';
  fs.mkdirSync(out, {recursive: true});
  try {
    await walkthrough(base);
    await playing(base);
    await withoutWebAssembly(base);
  } catch (e) {
    check(false, 'the browser run: ' + (e && e.stack || e));
  }
  server.close();
  process.exit(failures.length ? 1 : 0);
});
