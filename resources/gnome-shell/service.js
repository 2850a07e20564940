// The body of Corvane's GNOME Shell extension, shared by its two formats (GNOME 43–44 and GNOME
// 45 and later): the build puts each format's own head and tail around it. It expects Gio, GLib,
// Meta, Shell and Main in scope.
//
// GNOME gives programs no view of other programs' windows; the extension lends the shell's own
// to Corvane over the session bus. It is exported on the shell's own connection, so a caller
// reaches it at the name org.gnome.Shell and knows every answer and signal comes from the shell.

const CORVANE_PATH = '/org/corvane/Shell';
const CORVANE_INTERFACE = 'org.corvane.Shell1';
const CORVANE_XML = `<node>
  <interface name="${CORVANE_INTERFACE}">
    <property name="Version" type="u" access="read"/>
    <method name="GetWindows">
      <arg type="a(tssssssiiiiiibbbbb)" direction="out" name="windows"/>
    </method>
    <method name="GetMonitors">
      <arg type="a(iiiiiiiii)" direction="out" name="monitors"/>
    </method>
    <method name="MoveResize">
      <arg type="t" direction="in" name="window"/>
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
      <arg type="i" direction="in" name="width"/>
      <arg type="i" direction="in" name="height"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="SetMinimized">
      <arg type="t" direction="in" name="window"/>
      <arg type="b" direction="in" name="minimized"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="SetFullscreen">
      <arg type="t" direction="in" name="window"/>
      <arg type="b" direction="in" name="fullscreen"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="Activate">
      <arg type="t" direction="in" name="window"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="Raise">
      <arg type="t" direction="in" name="window"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="Close">
      <arg type="t" direction="in" name="window"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="GrabAccelerator">
      <arg type="s" direction="in" name="accelerator"/>
      <arg type="u" direction="out" name="action"/>
    </method>
    <method name="UngrabAccelerator">
      <arg type="u" direction="in" name="action"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <signal name="WindowsChanged"/>
    <signal name="FocusChanged">
      <arg type="t" name="window"/>
    </signal>
    <signal name="MonitorsChanged"/>
    <signal name="AcceleratorActivated">
      <arg type="u" name="action"/>
    </signal>
  </interface>
</node>`;

// Bounds on what one caller may ask for.
const CORVANE_MAX_GRABS = 256;
const CORVANE_MAX_ACCELERATOR = 128;

class CorvaneShellService {
    enable() {
        this._windowSignals = new Map();
        // Grabbed accelerators: action → the caller that grabbed it; each caller's name is watched
        // so that what it grabbed goes with it.
        this._grabs = new Map();
        this._watches = new Map();
        this._changePending = 0;
        this._exported = Gio.DBusExportedObject.wrapJSObject(CORVANE_XML, this);
        this._exported.export(Gio.DBus.session, CORVANE_PATH);

        const display = global.display;
        this._displaySignals = [
            display.connect('window-created', (_display, window) => this._track(window)),
            display.connect('notify::focus-window', () => this._focusChanged()),
            display.connect('restacked', () => this._changed()),
            display.connect('workareas-changed', () => this._monitorsChanged()),
            display.connect('accelerator-activated', (_display, action) => this._activated(action)),
        ];
        this._layoutSignal = Main.layoutManager.connect('monitors-changed', () => this._monitorsChanged());
        for (const window of display.list_all_windows())
            this._track(window);
        // A program that asked while the extension was off hears that it answers now.
        this._changed();
        this._monitorsChanged();
    }

    disable() {
        for (const id of this._displaySignals)
            global.display.disconnect(id);
        Main.layoutManager.disconnect(this._layoutSignal);
        for (const [window, ids] of this._windowSignals) {
            for (const id of ids)
                window.disconnect(id);
        }
        this._windowSignals.clear();
        for (const action of [...this._grabs.keys()])
            this._ungrab(action);
        for (const watch of this._watches.values())
            Gio.bus_unwatch_name(watch);
        this._watches.clear();
        if (this._changePending)
            GLib.source_remove(this._changePending);
        this._changePending = 0;
        this._exported.unexport();
        this._exported = null;
    }

    get Version() {
        return 1;
    }

    GetWindows() {
        const windows = global.display.list_all_windows().filter(window => !window.is_override_redirect());
        // Front to back.
        const stacked = global.display.sort_windows_by_stacking(windows).reverse();
        const focus = global.display.focus_window;
        return stacked.map(window => {
            const frame = window.get_frame_rect();
            const type = window.get_window_type();
            const normal = !window.is_skip_taskbar() &&
                [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG].includes(type);
            return [
                window.get_id(),
                this._trackedAppId(window),
                window.get_sandboxed_app_id() || '',
                window.get_gtk_application_id() || '',
                window.get_wm_class() || '',
                window.get_wm_class_instance() || '',
                window.get_title() || '',
                window.get_pid(),
                frame.x, frame.y, frame.width, frame.height,
                window.get_monitor(),
                window === focus,
                window.minimized,
                window.is_fullscreen(),
                window.get_maximized() === Meta.MaximizeFlags.BOTH,
                normal,
            ];
        });
    }

    GetMonitors() {
        const workspace = global.workspace_manager.get_active_workspace();
        const monitors = [];
        for (let index = 0; index < global.display.get_n_monitors(); index++) {
            const frame = global.display.get_monitor_geometry(index);
            const usable = workspace.get_work_area_for_monitor(index);
            monitors.push([index, frame.x, frame.y, frame.width, frame.height,
                usable.x, usable.y, usable.width, usable.height]);
        }
        return monitors;
    }

    MoveResize(id, x, y, width, height) {
        const window = this._window(id);
        if (!window || width <= 0 || height <= 0)
            return false;
        if (window.is_fullscreen())
            window.unmake_fullscreen();
        if (window.get_maximized())
            window.unmaximize(Meta.MaximizeFlags.BOTH);
        window.move_resize_frame(true, x, y, width, height);
        return true;
    }

    SetMinimized(id, minimized) {
        const window = this._window(id);
        if (!window)
            return false;
        if (minimized)
            window.minimize();
        else
            window.unminimize();
        return true;
    }

    SetFullscreen(id, fullscreen) {
        const window = this._window(id);
        if (!window)
            return false;
        if (fullscreen)
            window.make_fullscreen();
        else
            window.unmake_fullscreen();
        return true;
    }

    Activate(id) {
        const window = this._window(id);
        if (!window)
            return false;
        // A fresh time: the time of the last event handled may be older than the focus's, and
        // the window manager then takes the request as stale and does not focus the window.
        Main.activateWindow(window, global.display.get_current_time_roundtrip());
        return true;
    }

    Raise(id) {
        const window = this._window(id);
        if (!window)
            return false;
        window.raise();
        return true;
    }

    Close(id) {
        const window = this._window(id);
        if (!window)
            return false;
        window.delete(global.display.get_current_time_roundtrip());
        return true;
    }

    // Through the display's own accelerator grabs rather than Main.wm.addKeybinding: those take a
    // compiled settings schema with one key per binding, fixed when the extension is built, while
    // the user chooses Corvane's keys at any time. 0 when the shell has that key bound already.
    GrabAcceleratorAsync([accelerator], invocation) {
        const caller = invocation.get_sender();
        const owned = [...this._grabs.values()].filter(owner => owner === caller).length;
        let action = Meta.KeyBindingAction.NONE;
        if (typeof accelerator === 'string' && accelerator.length <= CORVANE_MAX_ACCELERATOR &&
            owned < CORVANE_MAX_GRABS) {
            action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
        }
        if (action !== Meta.KeyBindingAction.NONE) {
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.ALL);
            this._grabs.set(action, caller);
            this._watch(caller);
        }
        invocation.return_value(new GLib.Variant('(u)', [action]));
    }

    UngrabAcceleratorAsync([action], invocation) {
        const done = this._grabs.get(action) === invocation.get_sender();
        if (done)
            this._ungrab(action);
        invocation.return_value(new GLib.Variant('(b)', [done]));
    }

    _ungrab(action) {
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.NONE);
        global.display.ungrab_accelerator(action);
        this._grabs.delete(action);
    }

    _watch(caller) {
        if (this._watches.has(caller))
            return;
        const watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, caller, Gio.BusNameWatcherFlags.NONE,
            null, () => {
                for (const [action, owner] of [...this._grabs]) {
                    if (owner === caller)
                        this._ungrab(action);
                }
                Gio.bus_unwatch_name(watch);
                this._watches.delete(caller);
            });
        this._watches.set(caller, watch);
    }

    _activated(action) {
        const caller = this._grabs.get(action);
        if (!caller)
            return;
        // Told to the program that grabbed it alone.
        Gio.DBus.session.emit_signal(caller, CORVANE_PATH, CORVANE_INTERFACE, 'AcceleratorActivated',
            new GLib.Variant('(u)', [action]));
    }

    // The application as the shell tracks it (its desktop file ID without ".desktop"); empty for
    // a window the shell knows no application of.
    _trackedAppId(window) {
        const app = Shell.WindowTracker.get_default().get_window_app(window);
        if (!app || app.is_window_backed())
            return '';
        const id = app.get_id() || '';
        return id.endsWith('.desktop') ? id.slice(0, -'.desktop'.length) : id;
    }

    _window(id) {
        return global.display.list_all_windows().find(window => window.get_id() === id) ?? null;
    }

    _track(window) {
        if (this._windowSignals.has(window))
            return;
        const changed = () => this._changed();
        const ids = ['notify::title', 'notify::minimized', 'notify::fullscreen', 'notify::maximized-horizontally',
            'notify::maximized-vertically', 'notify::wm-class', 'position-changed', 'size-changed',
            'workspace-changed'].map(name => window.connect(name, changed));
        ids.push(window.connect('unmanaged', () => {
            for (const id of this._windowSignals.get(window) ?? [])
                window.disconnect(id);
            this._windowSignals.delete(window);
            this._changed();
        }));
        this._windowSignals.set(window, ids);
        this._changed();
    }

    // Many changes come at once (a move sends one per frame): told once they settle.
    _changed() {
        if (this._changePending)
            return;
        this._changePending = GLib.idle_add(GLib.PRIORITY_DEFAULT_IDLE, () => {
            this._changePending = 0;
            this._exported?.emit_signal('WindowsChanged', null);
            return GLib.SOURCE_REMOVE;
        });
    }

    _focusChanged() {
        const focus = global.display.focus_window;
        this._exported?.emit_signal('FocusChanged', new GLib.Variant('(t)', [focus ? focus.get_id() : 0]));
        this._changed();
    }

    _monitorsChanged() {
        this._exported?.emit_signal('MonitorsChanged', null);
    }
}
