// The web page in headless Chromium (tools/web/test-web.sh runs it): a phone viewport with touch,
// the menu, PLAY and STANDARD by taps, swipes that the game answers, a seeded bot game whose
// summary must equal the native build's, and the save and the preferences kept in IndexedDB
// across reloads. Any console error fails. Prints the download size, the first frame's time and
// the frames per second of 20 s of play.
//
// node browser-test.js --page DIR --native BIN --out DIR [--shots DIR]
//   DIR holds quadrelle.html/.js/.wasm/.data; BIN is the native game, whose headless runs give
//   the screens' layout (--labels) and the summaries to compare with; --shots receives the
//   screenshots of the menu and of play.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const { chromium } = require('playwright-core');

const VIEWPORT = { width: 390, height: 844 };
const SCALE = 3;
const SIZE_LIMIT = 6 * 1000 * 1000;
const PAGE_FILES = ['quadrelle.html', 'quadrelle.js', 'quadrelle.wasm', 'quadrelle.data'];

function parseArgs(argv) {
    const args = {};
    for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
    for (const need of ['page', 'native', 'out'])
        if (!args[need]) throw new Error('missing --' + need);
    return args;
}

const failures = [];
function fail(what) {
    failures.push(what);
    console.log('FAIL: ' + what);
}
function ok(what) {
    console.log('ok: ' + what);
}

// ---- the native build: layouts and summaries ------------------------------------------------

let nativeRuns = 0;
function native(args, options) {
    const dataDir = options && options.dataDir
        ? options.dataDir : fs.mkdtempSync(path.join(os.tmpdir(), 'quadrelle-web-native-'));
    const all = ['--headless', '--null-renderer', '--width', String(VIEWPORT.width),
                 '--height', String(VIEWPORT.height), '--data-dir', dataDir].concat(args);
    if (options && options.script) {
        const file = path.join(OUT, `native-script-${++nativeRuns}.txt`);
        fs.writeFileSync(file, options.script);
        all.push('--script', file);
    }
    const result = childProcess.spawnSync(BIN, all, { encoding: 'utf8' });
    if (result.status !== 0)
        throw new Error(`native run ${all.join(' ')} failed (${result.status}): ${result.stderr}`);
    if (!(options && options.dataDir)) fs.rmSync(dataDir, { recursive: true, force: true });
    return result.stdout;
}

// The labels of the screen a native run ends on, by text.
function labels(args, script) {
    const out = JSON.parse(native(args.concat(['--labels', '-']), { script }));
    const byText = {};
    for (const l of out.labels) byText[l.text.trim()] = l;
    return byText;
}
function centre(l) {
    return { x: l.x + l.w / 2, y: l.y + l.h / 2 };
}
function tapLine(time, p) {
    return `${time} tap ${p.x.toFixed(1)} ${p.y.toFixed(1)}\n`;
}

// ---- the page's files, served as a static host would ------------------------------------------

const MIME = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
};

function serve(dir) {
    const server = http.createServer((req, res) => {
        const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        const file = path.join(dir, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
        fs.readFile(file, (error, body) => {
            if (error) {
                res.writeHead(404);
                res.end();
                return;
            }
            res.writeHead(200, {
                'Content-Type': MIME[path.extname(file)] || 'application/octet-stream',
                'Cache-Control': 'no-store',
            });
            res.end(body);
        });
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function measureDownload(dir) {
    let raw = 0, gzip = 0, brotli = 0;
    const rows = [];
    for (const name of PAGE_FILES) {
        const body = fs.readFileSync(path.join(dir, name));
        const g = zlib.gzipSync(body, { level: 9 }).length;
        const b = zlib.brotliCompressSync(body, {
            params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length },
        }).length;
        raw += body.length;
        gzip += g;
        brotli += b;
        rows.push(`${name} ${kb(body.length)} (gzip ${kb(g)}, brotli ${kb(b)})`);
    }
    console.log('download: ' + rows.join('; '));
    console.log(`download: total ${kb(raw)} raw, ${kb(gzip)} gzip, ${kb(brotli)} brotli`);
    if (gzip > SIZE_LIMIT) fail(`download is ${kb(gzip)} with gzip, more than ${kb(SIZE_LIMIT)}`);
    else ok(`download within ${kb(SIZE_LIMIT)} with gzip`);
    return { raw, gzip, brotli };
}
function kb(bytes) {
    return (bytes / 1e6).toFixed(2) + ' MB';
}

// ---- in the page --------------------------------------------------------------------------------

// Counts the frames that drew anything and notes when the first one did. Runs before the page's
// own scripts.
function instrument() {
    const q = (window.__quadrelleTest = { firstDraw: null, frames: 0, drew: false, lines: [] });
    const proto = WebGL2RenderingContext.prototype;
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced',
                        'drawElementsInstanced']) {
        const original = proto[name];
        proto[name] = function () {
            q.drew = true;
            if (q.firstDraw === null) q.firstDraw = performance.now();
            return original.apply(this, arguments);
        };
    }
    const tick = () => {
        if (q.drew) q.frames++;
        q.drew = false;
        requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
}

// The file's text as stored in the page's IndexedDB data folder, or null.
function readStoredFile(file) {
    return new Promise((resolve) => {
        const open = indexedDB.open('/data');
        open.onerror = () => resolve(null);
        open.onsuccess = () => {
            const db = open.result;
            if (!db.objectStoreNames.contains('FILE_DATA')) {
                db.close();
                return resolve(null);
            }
            const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/' + file);
            get.onerror = () => {
                db.close();
                resolve(null);
            };
            get.onsuccess = () => {
                const entry = get.result;
                db.close();
                resolve(entry && entry.contents ? new TextDecoder().decode(entry.contents) : null);
            };
        };
    });
}

// Colours of a screenshot (PNG, CSS pixels), read by the browser's own decoder in a blank page:
// the colour at each point, the mean colour of each box and how many colours the picture has.
async function pixels(inspector, png, points, boxes) {
    return inspector.evaluate(async ({ data, points, boxes }) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + data;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const g = canvas.getContext('2d');
        g.drawImage(image, 0, 0);
        const all = g.getImageData(0, 0, image.width, image.height).data;
        const at = (x, y) => {
            const i = (Math.round(y) * image.width + Math.round(x)) * 4;
            return [all[i], all[i + 1], all[i + 2]];
        };
        const colours = new Set();
        for (let i = 0; i < all.length; i += 4 * 97) colours.add(all[i] << 16 | all[i + 1] << 8 | all[i + 2]);
        return {
            points: points.map((p) => at(p.x, p.y)),
            boxes: boxes.map((b) => {
                const out = [];
                for (let y = b.y; y < b.y + b.h; y++)
                    for (let x = b.x; x < b.x + b.w; x++) out.push(...at(x, y));
                return out;
            }),
            colours: colours.size,
            width: image.width,
            height: image.height,
        };
    }, { data: png.toString('base64'), points, boxes });
}

const WHITE = (c) => c.every((v) => v >= 230);
const DARK = (c) => c.every((v) => v <= 90);
// How many pixels of two boxes differ in being part of the bright glyph: each box split at the
// brightness halfway between its darkest and brightest pixel, so that the icon's shape counts
// and not the colours the menu's palette (chosen afresh at each start) gives the button.
function glyph(box) {
    const bright = [];
    for (let i = 0; i < box.length; i += 3) bright.push(box[i] + box[i + 1] + box[i + 2]);
    const cut = (Math.min(...bright) + Math.max(...bright)) / 2;
    return bright.map((b) => b > cut);
}
function boxDifference(a, b) {
    const ga = glyph(a), gb = glyph(b);
    let differ = 0;
    for (let i = 0; i < ga.length; i++) if (ga[i] !== gb[i]) differ++;
    return differ;
}

// Takes screenshots until test(result) holds or the time runs out; the last result.
async function waitForScreen(page, inspector, what, points, boxes, test, seconds) {
    const end = Date.now() + seconds * 1000;
    let result = null;
    for (;;) {
        const png = await page.screenshot({ scale: 'css' });
        result = await pixels(inspector, png, points, boxes || []);
        result.png = png;
        if (test(result)) {
            ok(what);
            return result;
        }
        if (Date.now() > end) {
            const file = path.join(OUT, what.replace(/\W+/g, '-') + '.png');
            fs.writeFileSync(file, png);
            fail(`${what}: not seen in ${seconds} s (colours ${JSON.stringify(result.points)}; ${file})`);
            return result;
        }
        await page.waitForTimeout(200);
    }
}

// Evaluates fn(arg) in the page (awaiting what it returns) until it gives something truthy or the
// time runs out; that value, or null.
async function waitFor(page, what, fn, arg, seconds) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
        const value = await page.evaluate(fn, arg).catch(() => null);
        if (value) {
            ok(what);
            return value;
        }
        if (Date.now() > end) {
            fail(`${what}: not within ${seconds} s`);
            return null;
        }
        await page.waitForTimeout(100);
    }
}

// A quick finger stroke across the screen (CSS pixels). The events go out together, as a fast
// swipe's would: each one awaited on its own takes a frame or more of software GL, and the
// game counts a press held longer than 0.6 s as no swipe.
async function swipe(cdp, from, to) {
    const at = (t) => [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 1 }];
    await Promise.all([
        cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) }),
        cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(0.5) }),
        cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(1) }),
        cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    ]);
}

// A page of its own in the context, with its console watched: errors fail the test, the game's
// summary line is kept.
async function openPage(context, url, name) {
    const page = await context.newPage();
    const log = { summary: null, lines: [] };
    page.on('console', (message) => {
        const text = message.text();
        log.lines.push(`[${message.type()}] ${text}`);
        if (message.type() === 'error') fail(`${name}: console error: ${text}`);
        const m = /^quadrelle summary: (.*)$/.exec(text) || /^(\{"mode":.*\})$/.exec(text);
        if (m) log.summary = m[1];
    });
    page.on('pageerror', (error) => fail(`${name}: page error: ${error.message}`));
    // Everything the page said, for a look after a failure.
    page.on('close', () => fs.writeFileSync(path.join(OUT, `${name.replace(/\W+/g, '-')}.console.txt`),
                                            log.lines.join('\n') + '\n'));
    page.on('requestfailed', (request) => fail(`${name}: ${request.url()} failed`));
    await page.goto(url);
    return { page, log };
}

async function seededRun(context, base, query, nativeArgs, nativeData, name, seconds) {
    const { page, log } = await openPage(context, `${base}?${query}`, name);
    const expected = native(nativeArgs.concat(['--summary', '-']), { dataDir: nativeData }).trim();
    const first = await waitFor(page, `${name}: first frame`,
                                () => window.__quadrelleTest.firstDraw !== null, null, 30);
    const start = await page.evaluate(() => ({ t: performance.now(),
                                              frames: window.__quadrelleTest.frames }));
    const deadline = Date.now() + (seconds * 3 + 30) * 1000;
    while (!log.summary && Date.now() < deadline) await page.waitForTimeout(100);
    const end = await page.evaluate(() => ({ t: performance.now(),
                                            frames: window.__quadrelleTest.frames }));
    if (!log.summary) {
        fail(`${name}: no summary on the console in ${seconds * 3 + 30} s`);
    } else if (log.summary !== expected) {
        fail(`${name}: summary differs from the native build's\n  web:    ${log.summary}\n  native: ${expected}`);
    } else {
        ok(`${name}: summary equals the native build's`);
    }
    await page.close();
    return { summary: log.summary ? JSON.parse(log.summary) : null, first,
             fps: (end.frames - start.frames) / ((end.t - start.t) / 1000),
             playSeconds: (end.t - start.t) / 1000 };
}

// ---- the test --------------------------------------------------------------------------------------

let BIN;
let OUT;

async function main() {
    const args = parseArgs(process.argv.slice(2));
    BIN = path.resolve(args.native);
    OUT = path.resolve(args.out);
    fs.mkdirSync(OUT, { recursive: true });
    if (args.shots) fs.mkdirSync(args.shots, { recursive: true });
    const size = measureDownload(args.page);

    // Where the buttons are at this size: the native build's layout is the page's.
    const menu = labels(['--frames', '60']);
    const playAt = centre(menu.PLAY);
    const soundAt = { x: centre(menu.SOUND).x, y: menu.SOUND.y - 33 };
    const modes = labels(['--frames', '90'], tapLine(0.5, playAt));
    const standardAt = centre(modes.STANDARD);
    const howTo = labels(['--frames', '120'],
                         tapLine(0.5, playAt) + tapLine(1.0, standardAt));
    if (!howTo['HOW TO PLAY'] || !howTo['TAP TO PLAY'])
        throw new Error('the native build shows no first-game card after PLAY, STANDARD');
    const cardPoint = { x: howTo['HOW TO PLAY'].x - 16, y: centre(howTo['HOW TO PLAY']).y };

    const server = await serve(path.resolve(args.page));
    const base = `http://127.0.0.1:${server.address().port}/quadrelle.html`;
    const browser = await chromium.launch({
        executablePath: process.env.QUADRELLE_CHROMIUM || '/usr/bin/chromium',
        headless: true,
        // Root in a container has no sandbox; WebGL draws on SwiftShader, the software GL.
        args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    });
    const phone = { viewport: VIEWPORT, deviceScaleFactor: SCALE, isMobile: true, hasTouch: true };
    const inspector = await (await browser.newContext()).newPage();
    const report = {};

    try {
        // The menu, by touch: SOUND off, PLAY, STANDARD, the first-game card, swipes.
        const player = await browser.newContext(phone);
        await player.addInitScript(instrument);
        const { page } = await openPage(player, base, 'menu');
        const cdp = await player.newCDPSession(page);
        const first = await waitFor(page, 'menu: first frame',
                                    () => window.__quadrelleTest.firstDraw, null, 30);
        const timing = await page.evaluate(() => {
            const nav = performance.getEntriesByType('navigation')[0];
            return { load: nav ? nav.loadEventEnd : null };
        });
        report.firstFrame = first;
        report.loadEvent = timing.load;
        const soundBox = { x: Math.round(soundAt.x - 12), y: Math.round(soundAt.y - 12), w: 24, h: 24 };
        let previous = null;
        const shown = await waitForScreen(
            page, inspector, 'menu: shown (PLAY on its white button)',
            [{ x: menu.PLAY.x - 14, y: playAt.y }], [soundBox],
            // Settled: the SOUND icon as in the screenshot before (the buttons grow in first).
            (r) => {
                const settled = previous && boxDifference(r.boxes[0], previous) === 0;
                previous = r.boxes[0];
                return WHITE(r.points[0]) && r.colours > 40 && settled;
            }, 30);
        if (shown.width !== VIEWPORT.width || shown.height !== VIEWPORT.height)
            fail(`menu: the canvas fills ${shown.width}x${shown.height}, not the viewport`);
        const dims = await page.evaluate(() => {
            const c = document.querySelector('canvas');
            return { w: c.width, h: c.height, scrollH: document.documentElement.scrollHeight,
                     scrollW: document.documentElement.scrollWidth };
        });
        if (dims.w !== VIEWPORT.width * SCALE || dims.h !== VIEWPORT.height * SCALE)
            fail(`menu: the canvas is ${dims.w}x${dims.h} device pixels, not ${VIEWPORT.width * SCALE}x${VIEWPORT.height * SCALE}`);
        else ok('menu: the canvas has the device pixel ratio (' + dims.w + 'x' + dims.h + ')');
        if (dims.scrollH > VIEWPORT.height || dims.scrollW > VIEWPORT.width)
            fail(`menu: the page scrolls (${dims.scrollW}x${dims.scrollH})`);
        if (args.shots) fs.writeFileSync(path.join(args.shots, 'menu.png'), shown.png);

        await page.touchscreen.tap(soundAt.x, soundAt.y);
        const stored = await waitFor(page, 'menu: SOUND off stored in IndexedDB',
            async (read) => {
                const text = await eval('(' + read + ')')('preferences.txt');
                return text && /(^|\n)sound=0(\n|$)/.test(text) ? text : false;
            }, readStoredFile.toString(), 15);
        if (stored) ok('menu: the stored preferences read ' + JSON.stringify(stored));
        const muted = await waitForScreen(page, inspector, 'menu: SOUND shows off',
            [], [soundBox], (r) => boxDifference(r.boxes[0], shown.boxes[0]) > 20, 10);

        await page.touchscreen.tap(playAt.x, playAt.y);
        await waitForScreen(page, inspector, 'PLAY: the modes card (STANDARD on its dark button)',
            [{ x: modes.STANDARD.x - 14, y: modes.STANDARD.y + 12 },
             { x: modes['CHOOSE A MODE'].x - 20, y: centre(modes['CHOOSE A MODE']).y }], [],
            (r) => DARK(r.points[0]) && WHITE(r.points[1]), 15);
        await page.touchscreen.tap(standardAt.x, standardAt.y);
        await waitForScreen(page, inspector, 'STANDARD: the first-game card', [cardPoint], [],
            (r) => WHITE(r.points[0]), 15);
        await page.touchscreen.tap(VIEWPORT.width / 2, VIEWPORT.height / 2);
        await waitForScreen(page, inspector, 'the card taps away: the board', [cardPoint], [],
            (r) => !WHITE(r.points[0]), 15);
        // A turn and a drop, then the picture of play (the swipes run below checks what they do).
        await swipe(cdp, { x: 280, y: 420 }, { x: 110, y: 420 });
        await page.waitForTimeout(500);
        await swipe(cdp, { x: 195, y: 380 }, { x: 195, y: 560 });
        await page.waitForTimeout(800);
        if (args.shots) fs.writeFileSync(path.join(args.shots, 'play.png'),
                                         await page.screenshot({ scale: 'css' }));
        await page.close();

        // The preferences come back from IndexedDB: the menu shows SOUND off again.
        const again = await openPage(player, base, 'reload');
        await waitForScreen(again.page, inspector, 'reload: the menu shows SOUND off again',
            [{ x: menu.PLAY.x - 14, y: playAt.y }], [soundBox],
            (r) => WHITE(r.points[0]) &&
                   boxDifference(r.boxes[0], muted.boxes[0]) < boxDifference(r.boxes[0], shown.boxes[0]) &&
                   boxDifference(r.boxes[0], shown.boxes[0]) > 20, 30);
        await again.page.close();
        await player.close();

        // Swipes the game answers: each drop lands a piece and raises the tower, which without
        // them stays as it started however long the game runs.
        const swiper = await browser.newContext(phone);
        await swiper.addInitScript(instrument);
        {
            const seconds = 10;
            const { page, log } = await openPage(swiper, `${base}?seed=7&mode=standard&seconds=${seconds}`, 'swipes');
            const cdp = await swiper.newCDPSession(page);
            const still = JSON.parse(native(['--mode', 'standard', '--seed', '7', '--seconds',
                String(seconds), '--summary', '-'], { script: '1 tap\n' }));
            await waitForScreen(page, inspector, 'swipes: the first-game card', [cardPoint], [],
                (r) => WHITE(r.points[0]), 30);
            await page.touchscreen.tap(VIEWPORT.width / 2, VIEWPORT.height / 2);
            await waitForScreen(page, inspector, 'swipes: the board', [cardPoint], [],
                (r) => !WHITE(r.points[0]), 15);
            for (let i = 0; i < 3; i++) {
                await swipe(cdp, { x: 195, y: 380 }, { x: 195, y: 560 });
                await page.waitForTimeout(700);
            }
            const deadline = Date.now() + (seconds * 3 + 30) * 1000;
            while (!log.summary && Date.now() < deadline) await page.waitForTimeout(100);
            const got = log.summary ? JSON.parse(log.summary) : null;
            if (!got) fail('swipes: no summary on the console');
            else if (!(got.towerLines > still.towerLines))
                fail(`swipes: the tower has ${got.towerLines} lines, as many as without a swipe (${still.towerLines})`);
            else ok(`swipes: three drops raised the tower from ${still.towerLines} to ${got.towerLines} lines`);
            await page.close();
        }
        await swiper.close();

        // Seeded bot games against the native build's, in one browser profile and one data
        // folder: the second run's best score is the one the first one saved.
        const seeded = await browser.newContext(phone);
        await seeded.addInitScript(instrument);
        const nativeData = fs.mkdtempSync(path.join(os.tmpdir(), 'quadrelle-web-native-'));
        const survival = await seededRun(seeded, base, 'seed=7&mode=survival&bot=1&seconds=20',
            ['--seed', '7', '--mode', 'survival', '--bot', '--seconds', '20'], nativeData,
            'survival bot', 20);
        report.fps = survival.fps;
        report.playSeconds = survival.playSeconds;
        const best = await seededRun(seeded, base, 'seed=9&mode=standard&bot=1&seconds=12',
            ['--seed', '9', '--mode', 'standard', '--bot', '--seconds', '12'], nativeData,
            'standard bot', 12);
        const kept = await seededRun(seeded, base, 'seed=9&mode=standard&bot=1&seconds=2',
            ['--seed', '9', '--mode', 'standard', '--bot', '--seconds', '2'], nativeData,
            'after a reload', 2);
        if (best.summary && kept.summary) {
            if (!(best.summary.bestScores[0] > 0))
                fail('standard bot: no best score to keep');
            else if (JSON.stringify(kept.summary.loadedBestScores) !== JSON.stringify(best.summary.bestScores))
                fail(`after a reload: best scores ${JSON.stringify(kept.summary.loadedBestScores)} loaded, ${JSON.stringify(best.summary.bestScores)} saved`);
            else ok(`after a reload: the best score ${best.summary.bestScores[0]} came back from IndexedDB`);
        }
        fs.rmSync(nativeData, { recursive: true, force: true });
        await seeded.close();
    } finally {
        await browser.close();
        server.close();
    }

    console.log(`measured: download ${kb(size.gzip)} gzip (${kb(size.raw)} raw, ${kb(size.brotli)} brotli); ` +
                `first frame ${report.firstFrame === undefined || report.firstFrame === null ? '?' : Math.round(report.firstFrame)} ms ` +
                `after the page was requested (load event at ${report.loadEvent ? Math.round(report.loadEvent) : '?'} ms); ` +
                `${report.fps ? report.fps.toFixed(1) : '?'} frames per second over ${report.playSeconds ? report.playSeconds.toFixed(1) : '?'} s ` +
                `of play at ${VIEWPORT.width}x${VIEWPORT.height} (x${SCALE})`);
    if (report.firstFrame && report.firstFrame > 2000)
        console.log(`note: the first frame came ${Math.round(report.firstFrame)} ms after the request, more than 2 s`);
    if (failures.length) {
        console.log(`browser test: ${failures.length} failure(s)`);
        process.exit(1);
    }
    console.log('browser test: passed');
}

main().catch((error) => {
    console.log('FAIL: ' + (error && error.stack || error));
    process.exit(1);
});
