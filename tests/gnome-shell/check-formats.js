// Checks both formats of Corvane's GNOME Shell extension outside a shell (gjs -m):
//   gjs -m check-formats.js OLDER_EXTENSION_JS MODULE_EXTENSION_JS
// The GNOME 43–44 script must parse and define init(), enable() and disable() as the shell's
// `imports` loader calls them; the GNOME 45+ module must parse, import only what it is meant to,
// and export by default a class whose instances have enable() and disable(). The shell's own
// modules stand in as empty ones (only the shell has them), so nothing of the body runs.
import GLib from 'gi://GLib';
import System from 'system';

const [olderPath, modulePath] = ARGV;
const decoder = new TextDecoder();
const read = path => decoder.decode(GLib.file_get_contents(path)[1]);
const failures = [];

function checkOlder(source) {
    const stub = {gi: {Gio: {}, GLib: {}, Meta: {}, Shell: {}}, ui: {main: {}}};
    // eslint-disable-next-line no-new-func
    const entries = new Function('imports', `${source}\nreturn {init, enable, disable};`)(stub);
    for (const name of ['init', 'enable', 'disable']) {
        if (typeof entries[name] !== 'function')
            failures.push(`${olderPath}: ${name}() is missing`);
    }
}

// The module's imports, each with a stand-in module of its own.
const standIns = {
    'gi://Gio': 'export default {};',
    'gi://GLib': 'export default {};',
    'gi://Meta': 'export default {};',
    'gi://Shell': 'export default {};',
    'resource:///org/gnome/shell/ui/main.js': 'export const wm = {}; export const layoutManager = {};',
    'resource:///org/gnome/shell/extensions/extension.js':
        'export class Extension { constructor(metadata) { this.metadata = metadata; } }',
};

async function checkModule(source) {
    const folder = GLib.dir_make_tmp('corvane-extension-XXXXXX');
    let index = 0;
    const rewritten = source.replace(/from '([^']+)';/g, (_whole, specifier) => {
        if (!(specifier in standIns)) {
            failures.push(`${modulePath}: imports ${specifier}, which the check does not know`);
            return `from '${specifier}';`;
        }
        const file = `${folder}/stand-in-${index++}.js`;
        GLib.file_set_contents(file, standIns[specifier]);
        return `from 'file://${file}';`;
    });
    const file = `${folder}/extension.js`;
    GLib.file_set_contents(file, rewritten);
    let module;
    try {
        module = await import(`file://${file}`);
    } finally {
        for (let each = 0; each < index; each++)
            GLib.unlink(`${folder}/stand-in-${each}.js`);
        GLib.unlink(file);
        GLib.rmdir(folder);
    }
    const Extension = module.default;
    if (typeof Extension !== 'function') {
        failures.push(`${modulePath}: the default export is not a class`);
        return;
    }
    const extension = new Extension({uuid: 'check'});
    for (const name of ['enable', 'disable']) {
        if (typeof extension[name] !== 'function')
            failures.push(`${modulePath}: ${name}() is missing`);
    }
}

const loop = new GLib.MainLoop(null, false);
let status = 0;
(async () => {
    try {
        checkOlder(read(olderPath));
    } catch (error) {
        failures.push(`${olderPath}: ${error}`);
    }
    try {
        await checkModule(read(modulePath));
    } catch (error) {
        failures.push(`${modulePath}: ${error}`);
    }
    for (const failure of failures)
        printerr(failure);
    status = failures.length ? 1 : 0;
    print(status ? 'the extension formats do not check' : 'both extension formats check');
})().finally(() => loop.quit());
loop.run();
System.exit(status);
