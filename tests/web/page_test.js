// node tests/web/page_test.js engine/platform/web/page.js
// Runs the page's start-up script against a stand-in for the runtime and the browser: the query
// string becomes the game's options, and the data folder goes to IndexedDB one write at a time.
'use strict';
const assert = require('assert');
const fs = require('fs');
const vm = require('vm');

const source = fs.readFileSync(process.argv[2], 'utf8');

// The script's world: Module as the page shell leaves it, FS with a syncfs whose answers the test
// gives, and the page's events.
function load(search) {
    const calls = { syncs: [], warnings: [], dependencies: 0, mounted: null, listeners: {} };
    const sandbox = {
        Module: { preRun: [function shellFirst() {}] },
        location: { search },
        URLSearchParams,
        console: { warn: (text) => calls.warnings.push(text) },
        FS: {
            mkdir: () => {},
            mount: (type, options, path) => { calls.mounted = path; },
            syncfs: (populate, done) => calls.syncs.push({ populate, done }),
        },
        IDBFS: {},
        addRunDependency: () => { calls.dependencies++; },
        removeRunDependency: () => { calls.dependencies--; },
        document: {
            visibilityState: 'visible',
            addEventListener: (name, fn) => { calls.listeners[name] = fn; },
        },
        window: { addEventListener: (name, fn) => { calls.listeners[name] = fn; } },
    };
    // (The script's arrays are of its own context: the checks copy them into this one.)
    vm.runInNewContext(source, sandbox);
    return { Module: sandbox.Module, document: sandbox.document, calls };
}

const fixed = ['--assets', '/assets', '--data-dir', '/data'];
const cases = [
    ['', []],
    ['?seed=7&mode=survival&bot=1&seconds=20',
     ['--seed', '7', '--mode', 'survival', '--bot', '--seconds', '20', '--summary', '-']],
    // A flag set to 0, false or nothing is left out; a run without a mode writes no summary.
    ['?bot=0&check=false&seconds=5', ['--seconds', '5']],
    ['?bot=&frames=90', ['--frames', '90']],
    ['?mode=brick-pick&check=1', ['--mode', 'brick-pick', '--check', '--summary', '-']],
    // Values arrive decoded, as single arguments.
    ['?mode=time%20trial', ['--mode', 'time trial', '--summary', '-']],
];
for (const [search, expected] of cases) {
    const { Module, calls } = load(search);
    assert.deepStrictEqual([...Module.arguments], fixed.concat(expected), search);
    assert.deepStrictEqual(calls.warnings, [], search);
}

{
    // What the page does not know is named, not passed on.
    const { Module, calls } = load('?seed=1&script=/etc/passwd');
    assert.deepStrictEqual([...Module.arguments], fixed.concat(['--seed', '1']));
    assert.strictEqual(calls.warnings.length, 1);
    assert.match(calls.warnings[0], /script/);
}

{
    // The data folder is read in before main: the run waits for it, and starts even when
    // IndexedDB fails.
    const { Module, calls } = load('');
    assert.strictEqual(Module.preRun.length, 2, 'the shell\'s own preRun is kept');
    Module.preRun[1]();
    assert.strictEqual(calls.mounted, '/data');
    assert.strictEqual(calls.dependencies, 1);
    assert.strictEqual(calls.syncs.length, 1);
    assert.strictEqual(calls.syncs[0].populate, true);
    calls.syncs[0].done(new Error('no IndexedDB'));
    assert.strictEqual(calls.dependencies, 0);
    assert.strictEqual(calls.warnings.length, 1);
}

{
    // Saves while a write is under way are gathered into one more write after it.
    const { Module, document, calls } = load('');
    Module.preRun[1]();
    calls.syncs.shift().done(null);
    const sync = Module.quadrelleSyncData;
    sync();
    sync();
    sync();
    assert.strictEqual(calls.syncs.length, 1);
    assert.strictEqual(calls.syncs[0].populate, false);
    calls.syncs.shift().done(null);
    assert.strictEqual(calls.syncs.length, 1, 'one write for the saves made meanwhile');
    calls.syncs.shift().done(null);
    assert.strictEqual(calls.syncs.length, 0);

    // Hiding the page and leaving it write too; showing it does not.
    document.visibilityState = 'visible';
    calls.listeners.visibilitychange();
    assert.strictEqual(calls.syncs.length, 0);
    document.visibilityState = 'hidden';
    calls.listeners.visibilitychange();
    assert.strictEqual(calls.syncs.length, 1);
    calls.syncs.shift().done(new Error('quota'));
    assert.match(calls.warnings[calls.warnings.length - 1], /not stored/);
    calls.listeners.pagehide();
    assert.strictEqual(calls.syncs.length, 1, 'a failed write does not stop the next');
}
console.log('page script: all cases passed');
