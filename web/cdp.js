// Headless Chromium over the DevTools protocol, for the page's test and its bench.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn} = require('child_process');
const CDP = require('chrome-remote-interface');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const failures = [];
const check = (ok, what) => { console.log((ok ? 'ok    ' : 'FAILED ') + what); if (!ok) failures.push(what); };
const lines = (text) => text.split('\n').filter((l) => l).map((l) => JSON.parse(l));

async function openBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cakeparty-chromium-'));
  const flags = ['--headless', '--remote-debugging-port=0', '--user-data-dir=' + profile, '--no-first-run',
                 '--autoplay-policy=no-user-gesture-required', 'about:blank'];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
  const bin = process.env.CAKEPARTY_CHROMIUM || 'chromium-headless-shell';
  // A group of its own: Debian's launcher is a shell script, and killing only it would leave
  // the browser running after the test.
  const chrome = spawn(bin, flags, {stdio: 'ignore', detached: true});
  const killGroup = () => { try { process.kill(-chrome.pid, 'SIGKILL'); } catch (e) {} };
  process.once('exit', killGroup);
  let port = 0;
  for (let i = 0; i < 200 && !port; ++i) {
    await sleep(100);
    try { port = +fs.readFileSync(path.join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0]; } catch (e) {}
  }
  if (!port) throw new Error('Chromium (' + bin + ') did not start');
  const client = await CDP({port});
  const close = async () => {
    try { await client.close(); } catch (e) {}
    const gone = new Promise((r) => chrome.once('exit', r));
    killGroup();
    await gone;
    // Its helper processes may still be writing there for a moment.
    try { fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200}); } catch (e) {}
  };
  return {client, close};
}

async function page(client, width, height, ratio) {
  const {Page, Runtime, Emulation} = client;
  await Page.enable();
  await Runtime.enable();
  Runtime.exceptionThrown((e) => console.log('page error:', e.exceptionDetails.exception && e.exceptionDetails.exception.description));
  await Emulation.setDeviceMetricsOverride({width, height, deviceScaleFactor: ratio, mobile: false});
  const evaluate = async (expression) => {
    const r = await Runtime.evaluate({expression, returnByValue: true, awaitPromise: true});
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception ? r.exceptionDetails.exception.description : expression);
    return r.result.value;
  };
  const readText = (file) => evaluate(`(() => { try { return Module.FS.readFile(${JSON.stringify(file)}, {encoding: 'utf8'}); } catch (e) { return ''; } })()`);
  // Bytes in the page as base64: returned by value, an array of numbers would be far larger.
  const base64 = (bytes) => `(async () => { const b = await (${bytes}); let s = ''; for (let i = 0; i < b.length; i += 8192)
                                s += String.fromCharCode.apply(null, b.subarray(i, i + 8192)); return btoa(s); })()`;
  const readBytes = async (file) => Buffer.from(await evaluate(base64(`Module.FS.readFile(${JSON.stringify(file)})`)), 'base64');
  const waitFor = async (what, expression, seconds) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(200))
      // A page still loading (or reloading) may not answer yet.
      if (await evaluate(expression).catch(() => false)) return true;
    check(false, what + ' (within ' + seconds + ' s)');
    return false;
  };
  return {evaluate, readText, readBytes, base64, waitFor};
}

// Lets the browser download into `dir` and returns the list it fills with each finished
// download's {name, file} as it comes.
async function downloadsInto(client, dir) {
  const names = new Map(), done = [];
  client.Browser.downloadWillBegin((e) => names.set(e.guid, e.suggestedFilename));
  client.Browser.downloadProgress((e) => {
    if (e.state === 'completed') done.push({name: names.get(e.guid), file: path.join(dir, names.get(e.guid))});
  });
  await client.Browser.setDownloadBehavior({behavior: 'allow', downloadPath: dir, eventsEnabled: true});
  return done;
}

module.exports = {sleep, check, failures, lines, openBrowser, page, downloadsInto};
