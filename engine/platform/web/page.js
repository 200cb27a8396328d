// The page's side of the platform, run before the game starts (linked with --pre-js).
//
// The data folder (/data: the save file, the preferences, the game service's database) lives in
// the browser's IndexedDB. It is read in before main starts; Module.quadrelleSyncData writes the
// changed files back, and the game calls it after every save (engine/platform/System.cpp). It
// also runs when the page is hidden or left, since a phone may close a page in the background
// without another word.
//
// The page's query string sets the game's own options: ?seed=7&mode=survival&bot=1&seconds=20
// is --seed 7 --mode survival --bot --seconds 20. A page that starts a game run that way writes
// the run's summary to the console at its end, as one line "quadrelle summary: {...}".

(function () {
    var dataDir = '/data';
    var valued = ['seed', 'mode', 'seconds', 'frames', 'game-service'];
    var flags = ['bot', 'check'];

    var args = ['--assets', '/assets', '--data-dir', dataDir];
    var query = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
    var gameRun = false;
    query.forEach(function (value, name) {
        if (valued.indexOf(name) >= 0) {
            args.push('--' + name, value);
            gameRun = gameRun || name === 'mode';
        } else if (flags.indexOf(name) >= 0) {
            // bot=0 (or an empty value) leaves the option out.
            if (value !== '0' && value !== 'false' && value !== '') args.push('--' + name);
        } else {
            console.warn('quadrelle: [warning] page option ' + name + ' ignored');
        }
    });
    if (gameRun) args.push('--summary', '-');
    Module['arguments'] = (Module['arguments'] || []).concat(args);

    // One write to IndexedDB at a time; a request during one runs once it has finished.
    var syncing = false;
    var again = false;
    function syncData() {
        if (syncing) {
            again = true;
            return;
        }
        syncing = true;
        FS.syncfs(false, function (error) {
            syncing = false;
            if (error) console.warn('quadrelle: [warning] data folder not stored: ' + error);
            if (again) {
                again = false;
                syncData();
            }
        });
    }
    Module['quadrelleSyncData'] = syncData;

    Module['preRun'] = [].concat(Module['preRun'] || []);
    Module['preRun'].push(function () {
        FS.mkdir(dataDir);
        FS.mount(IDBFS, {}, dataDir);
        addRunDependency('quadrelle-data');
        FS.syncfs(true, function (error) {
            // Without IndexedDB (a private window in some browsers) the game starts with a
            // fresh folder that lasts as long as the page.
            if (error) console.warn('quadrelle: [warning] data folder not read: ' + error);
            removeRunDependency('quadrelle-data');
        });
        document.addEventListener('visibilitychange', function () {
            if (document.visibilityState === 'hidden') syncData();
        });
        window.addEventListener('pagehide', syncData);
    });
})();
