// Corvane's window list and hot keys for GNOME Shell 43 and 44 (made by the build from
// service.js, between this head and its tail).
'use strict';

const {Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;

