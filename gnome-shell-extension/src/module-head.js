// GNOME Shell 45 and later: loaded as an ES module.
import Clutter from 'gi://Clutter';
import Cogl from 'gi://Cogl';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import St from 'gi://St';

import * as Config from 'resource:///org/gnome/shell/misc/config.js';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

// Since GNOME 46 image contents are uploaded into an explicit Cogl context.
const SET_BYTES_TAKES_CONTEXT = parseInt(Config.PACKAGE_VERSION) >= 46;

