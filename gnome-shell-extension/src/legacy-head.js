/* exported init, enable, disable */
// GNOME Shell 43 and 44: loaded through imports.
'use strict';

const {Clutter, Cogl, Gio, GLib, St} = imports.gi;
const Main = imports.ui.main;

const SET_BYTES_TAKES_CONTEXT = false;

