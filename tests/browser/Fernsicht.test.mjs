// The panel in a browser, end to end: the panel without a display serving its two sockets,
// zyklora-websockify in front with the panel's own certificate, and Debian's Chromium running
// noVNC as an operator would: log in, see the page, tap a setpoint, type, write.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const panelProgramm = process.env.ZYKLORA_PANEL_BINARY;
const demoOrdner = process.env.ZYKLORA_DEMO_DIR;
const websockify = process.env.ZYKLORA_WEBSOCKIFY;
const chromiumProgramm = process.env.ZYKLORA_CHROMIUM || '/usr/bin/chromium';

// Where the demo shows row 1's setpoint and the keypad it opens, in the panel's 1280×1024 picture.
const Sollwert = { x: 520, y: 186 };
const Tastenfeld = { x0: 640, y0: 150, x1: 920, y1: 760 };
const Kopfblau = [43, 74, 111];

function freierPort() {
  return new Promise((gut, schlecht) => {
    const s = net.createServer();
    s.on('error', schlecht);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => gut(port));
    });
  });
}

async function bis(bedingung, ms, was) {
  const ende = Date.now() + ms;
  for (;;) {
    const wert = await bedingung();
    if (wert) return wert;
    if (Date.now() > ende) assert.fail(`not within ${ms} ms: ${was}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// A process whose output is kept for the assertions and for the report of a failure.
function starten(programm, argumente, umgebung) {
  const p = spawn(programm, argumente, { env: umgebung, stdio: ['ignore', 'pipe', 'pipe'] });
  p.ausgabe = '';
  p.protokoll = '';
  p.stdout.on('data', (d) => { p.ausgabe += d; });
  p.stderr.on('data', (d) => { p.protokoll += d; });
  return p;
}

function anfrage(port, pfad, kopf = {}) {
  return new Promise((gut, schlecht) => {
    const r = https.request({ host: '127.0.0.1', port, path: pfad, headers: kopf,
                              rejectUnauthorized: false }, (antwort) => {
      antwort.resume();
      antwort.on('end', () => gut({ status: antwort.statusCode, kopf: antwort.headers }));
    });
    r.on('error', schlecht);
    r.end();
  });
}

const basic = (name, passwort) =>
  ({ Authorization: 'Basic ' + Buffer.from(`${name}:${passwort}`).toString('base64') });
const webSocket = { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
                    'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' };

// The canvas noVNC draws the panel in, read in the page: its size, a few points' colours and the
// keypad's area (every second pixel, as RGB), so that little crosses to the test.
async function bild(seite) {
  return seite.evaluate(([punkte, f]) => {
    const c = document.querySelector('#noVNC_container canvas');
    if (!c || c.width === 0) return null;
    const g = c.getContext('2d');
    const farbe = ([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
    const feld = g.getImageData(f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0).data;
    const rgb = [];
    for (let y = 0; y < f.y1 - f.y0; y += 2)
      for (let x = 0; x < f.x1 - f.x0; x += 2)
        rgb.push(...feld.slice((y * (f.x1 - f.x0) + x) * 4, (y * (f.x1 - f.x0) + x) * 4 + 3));
    return { breite: c.width, hoehe: c.height, farben: punkte.map(farbe), feld: rgb };
  }, [Pruefpunkte, Tastenfeld]);
}

// Points of the picture: three along the header, one of the page's grey below.
const Pruefpunkte = [[10, 10], [640, 20], [1270, 80], [300, 600]];

// Which share of the keypad's area differs between two pictures.
function anteilAnders(vorher, nachher) {
  let anders = 0;
  for (let i = 0; i < vorher.feld.length; i += 3)
    if ([0, 1, 2].some((k) => Math.abs(vorher.feld[i + k] - nachher.feld[i + k]) > 24)) ++anders;
  return anders / (vorher.feld.length / 3);
}

// Opens noVNC as `name` and waits until the canvas shows the panel: its picture's size, the
// header's dark blue along the top, and the grey page below (not a blank or black canvas).
async function anmeldenUndSehen(browser, port, name, passwort) {
  const kontext = await browser.newContext({
    httpCredentials: { username: name, password: passwort }, ignoreHTTPSErrors: true,
    viewport: { width: 1400, height: 1150 } });
  const seite = await kontext.newPage();
  const antwort = await seite.goto(
    `https://127.0.0.1:${port}/vnc.html?autoconnect=1&resize=off&path=websockify`);
  assert.equal(antwort.status(), 200);
  const b = await bis(async () => {
    const b = await bild(seite);
    if (!b || b.breite !== 1280 || b.hoehe !== 1024) return null;
    const nah = (c, soll) => c.every((w, i) => Math.abs(w - soll[i]) <= 12);
    const kopf = b.farben.slice(0, 3).every((c) => nah(c, Kopfblau));
    const seiteGrau = b.farben[3].every((w) => w > 100 && w < 230);
    return kopf && seiteGrau ? b : null;
  }, 20000, `${name} sees the panel's picture in noVNC's canvas`);
  const box = await seite.locator('#noVNC_container canvas').boundingBox();
  assert.equal(box.width, 1280, 'noVNC shows the picture unscaled');
  return { kontext, seite, box, bild: b };
}

// What the operator does to change row 1: tap its setpoint, then type a value, take it, write it.
async function tippen(s) {
  await s.seite.mouse.click(s.box.x + Sollwert.x, s.box.y + Sollwert.y);
}
async function eintippen(s, ziffern) {
  for (const taste of [...ziffern, 'Enter', 'F10']) {
    await s.seite.keyboard.press(taste);
    await new Promise((r) => setTimeout(r, 150));
  }
}

describe('Fernsicht', () => {
  const ordner = fs.mkdtempSync(path.join(os.tmpdir(), 'zyklora-fernsicht-'));
  const panelOrdner = path.join(ordner, 'panel');
  const sockets = path.join(ordner, 'sockets');
  const zustand = path.join(ordner, 'state');
  const betrachter = path.join(panelOrdner, 'Parameter', 'Viewers.ini');
  const linie = () => fs.readFileSync(path.join(panelOrdner, 'Parameter', 'Line.ini'), 'utf8');
  let panel;
  let proxy;
  let port;
  let browser;

  const setzen = (name, passwort, rolle) =>
    execFileSync(panelProgramm, ['--panel', panelOrdner, '--set-viewer', name, rolle],
                 { input: `${passwort}\n`, stdio: ['pipe', 'ignore', 'pipe'] });

  before(async () => {
    assert.ok(panelProgramm && demoOrdner && websockify, 'the build names the programs');
    fs.cpSync(demoOrdner, panelOrdner, { recursive: true });
    fs.rmSync(betrachter, { force: true });
    setzen('anna', 'geheim', 'operate');
    setzen('udo', 'seher', 'view');
    fs.mkdirSync(sockets, { mode: 0o750 });
    fs.chmodSync(sockets, 0o750);

    const umgebung = { ...process.env, XDG_STATE_HOME: zustand,
                       ZYKLORA_VNC_PORT: String(await freierPort()),
                       ZYKLORA_VNC_SOCKETS: sockets };
    for (const n of ['DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM']) delete umgebung[n];
    panel = starten(panelProgramm, ['--panel', panelOrdner], umgebung);
    await bis(() => panel.ausgabe.includes('serving the panel over VNC') || panel.exitCode !== null,
              20000, 'the panel serves');
    assert.ok(panel.ausgabe.includes('serving the panel over VNC'), panel.protokoll);

    port = await freierPort();
    const vnc = path.join(zustand, 'zyklora', 'vnc');
    proxy = starten(websockify, ['--listen', `127.0.0.1:${port}`,
                                 '--cert', path.join(vnc, 'cert.pem'),
                                 '--key', path.join(vnc, 'key.pem'),
                                 '--sockets', sockets, '--viewers', betrachter], process.env);
    await bis(() => proxy.protokoll.includes(' on https://') || proxy.exitCode !== null, 10000,
              'zyklora-websockify serves');
    assert.equal(proxy.exitCode, null, proxy.protokoll);

    browser = await chromium.launch({
      executablePath: chromiumProgramm,
      headless: true,
      // Chromium's sandbox cannot start as root; Playwright then adds --no-sandbox itself.
      // launch() gives the browser a new empty profile folder of its own.
      chromiumSandbox: process.getuid() !== 0,
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync'],
    });
  });

  after(async () => {
    await browser?.close();
    for (const p of [proxy, panel]) if (p && p.exitCode === null) p.kill('SIGTERM');
    // ctest shows this only when the test failed.
    console.log('--- panel:\n' + (panel?.protokoll ?? ''));
    console.log('--- zyklora-websockify:\n' + (proxy?.protokoll ?? ''));
    fs.rmSync(ordner, { recursive: true, force: true });
  });

  it('asks for the log-in on the page and the WebSocket, and takes no wrong one', async () => {
    const ohne = await anfrage(port, '/vnc.html');
    assert.equal(ohne.status, 401);
    assert.equal(ohne.kopf['www-authenticate'], 'Basic realm="Zyklora", charset="UTF-8"');
    // Chromium without credentials to give: the page's challenge ends the navigation.
    const browserOhne = await browser.newContext({ ignoreHTTPSErrors: true });
    const seite = await browserOhne.newPage();
    await assert.rejects(seite.goto(`https://127.0.0.1:${port}/vnc.html`),
                         /ERR_INVALID_AUTH_CREDENTIALS/);
    await browserOhne.close();
    const faelle = [
      ['/vnc.html', basic('anna', 'falsch'), 401],
      ['/vnc.html', basic('niemand', 'geheim'), 401],
      ['/vnc.html', { Authorization: 'Basic ###' }, 401],
      ['/websockify', webSocket, 401],
      ['/websockify', { ...webSocket, ...basic('anna', 'seher') }, 401],
      ['/', {}, 401],
      ['/vnc.html', basic('udo', 'seher'), 200],
      ['/app/ui.js', {}, 200],
    ];
    for (const [pfad, kopf, status] of faelle)
      assert.equal((await anfrage(port, pfad, kopf)).status, status, `${pfad} ${JSON.stringify(kopf)}`);
    assert.match(proxy.protokoll, /refused 'anna' from 127\.0\.0\.1: wrong name or password/);
    assert.match(proxy.protokoll, /refused an unknown name from 127\.0\.0\.1/);
    assert.doesNotMatch(proxy.protokoll, /niemand|falsch/, 'neither an unknown name nor a password');
  });

  it('reads the viewers file again and refuses everyone while others may read it', async () => {
    fs.chmodSync(betrachter, 0o644);
    assert.equal((await anfrage(port, '/vnc.html', basic('anna', 'geheim'))).status, 401);
    assert.match(proxy.protokoll, /can be read or written by others than its owner \(mode 0644\)/);
    fs.chmodSync(betrachter, 0o600);
    setzen('eva', 'neu', 'view');
    assert.equal((await anfrage(port, '/vnc.html', basic('eva', 'neu'))).status, 200);
    assert.match(proxy.protokoll, /eva logged in to view from 127\.0\.0\.1/);
  });

  it('ImBrowserKommtDasBildUndEinTippWirkt: anna operates the panel in noVNC', async () => {
    const vorher = linie();
    const anna = await anmeldenUndSehen(browser, port, 'anna', 'geheim');
    await tippen(anna);
    await bis(async () => anteilAnders(anna.bild, await bild(anna.seite)) > 0.3, 5000,
              'the keypad opens in the canvas');
    await eintippen(anna, '99');
    await bis(() => linie() !== vorher, 5000, 'Parameter/Line.ini is written');
    assert.match(proxy.protokoll, /anna logged in to operate from 127\.0\.0\.1 \(\/websockify\)/);
    await anna.kontext.close();
  });

  it('udo only watches: the same tap opens no keypad and writes nothing', async () => {
    const vorher = linie();
    const udo = await anmeldenUndSehen(browser, port, 'udo', 'seher');
    await tippen(udo);
    await new Promise((r) => setTimeout(r, 1500));
    assert.ok(anteilAnders(udo.bild, await bild(udo.seite)) < 0.02,
              'the keypad area stays as it was');
    // Another value than anna's, so that an entry taken would show in the file.
    await eintippen(udo, '77');
    await new Promise((r) => setTimeout(r, 2000));
    assert.equal(linie(), vorher);
    assert.match(proxy.protokoll, /udo logged in to view from 127\.0\.0\.1 \(\/websockify\)/);
    await udo.kontext.close();
  });
});
