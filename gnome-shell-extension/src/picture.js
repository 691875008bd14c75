// Shows glimmerpane's panel on GNOME Shell's lock screen.
//
// glimmerpane draws the panel itself and hands this extension each changed frame over the
// session bus: premultiplied BGRA pixels (Cogl's BGRA_8888_PRE) with their size, row stride and
// scale, and the place of the panel on the primary monitor. The extension shows that one picture
// above the lock screen, never takes input, and drops it when its sender leaves the bus, when
// the session leaves the lock screen, on Hide, and on disable().
//
// Any program of the user may call this interface, so every number is checked before a byte is
// touched; a bad call gets a D-Bus error and changes nothing.

const BUS_NAME = 'io.github.glimmerpane.LockScreen';
const OBJECT_PATH = '/io/github/glimmerpane/LockScreen';
const INTERFACE_XML = `<node>
  <interface name="io.github.glimmerpane.LockScreen1">
    <method name="ShowFrame">
      <arg type="u" name="width" direction="in"/>
      <arg type="u" name="height" direction="in"/>
      <arg type="u" name="stride" direction="in"/>
      <arg type="d" name="scale" direction="in"/>
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
      <arg type="ay" name="pixels" direction="in"/>
    </method>
    <method name="Hide"/>
    <method name="GetMonitor">
      <arg type="i" name="width" direction="out"/>
      <arg type="i" name="height" direction="out"/>
      <arg type="d" name="scale" direction="out"/>
    </method>
  </interface>
</node>`;

// Bounds on what a caller may send: far above any panel glimmerpane draws, far below what would
// hurt the shell.
const MAX_SIDE = 4096;
const MAX_STRIDE_PADDING = 256;
const MIN_SCALE = 0.5;
const MAX_SCALE = 4;
// Space kept between the panel and the lock screen's clock, hint or prompt when it has to move.
const TEXT_GAP = 16;

function invalidArgs(invocation, message) {
    invocation.return_dbus_error('org.freedesktop.DBus.Error.InvalidArgs', message);
}

// Answers why a frame is refused, or null when it can be shown.
function checkFrame(width, height, stride, scale, length) {
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        return `size ${width}x${height} outside 1..${MAX_SIDE}`;
    if (stride % 4 !== 0 || stride < width * 4 || stride > width * 4 + MAX_STRIDE_PADDING)
        return `stride ${stride} does not fit width ${width}`;
    if (!Number.isFinite(scale) || scale < MIN_SCALE || scale > MAX_SCALE)
        return `scale ${scale} outside ${MIN_SCALE}..${MAX_SCALE}`;
    const needed = stride * (height - 1) + width * 4;
    if (length < needed || length > stride * height)
        return `${length} bytes where ${needed}..${stride * height} are needed`;
    return null;
}

function intersects(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class LockScreenPicture {
    constructor() {
        this._owner = null;
        this._ownerWatch = 0;
        this._frame = null;

        // A layer over the whole lock screen that lays its child out at a fixed place.
        this._layer = new Clutter.Actor({
            name: 'glimmerpane-layer',
            reactive: false,
            x_expand: true,
            y_expand: true,
            x_align: Clutter.ActorAlign.FILL,
            y_align: Clutter.ActorAlign.FILL,
        });
        this._content = St.ImageContent.new_with_preferred_size(1, 1);
        this._picture = new Clutter.Actor({
            name: 'glimmerpane-picture',
            reactive: false,
            visible: false,
            content: this._content,
        });
        this._layer.add_child(this._picture);
        Main.layoutManager.screenShieldGroup.add_child(this._layer);

        this._sessionChanged = Main.sessionMode.connect('updated', () => {
            if (!Main.sessionMode.isLocked)
                this._drop();
        });
        this._monitorsChanged = Main.layoutManager.connect('monitors-changed', () => this._place());

        this._service = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._service.export(Gio.DBus.session, OBJECT_PATH);
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    destroy() {
        Gio.bus_unown_name(this._name);
        this._service.unexport();
        this._unwatchOwner();
        Main.sessionMode.disconnect(this._sessionChanged);
        Main.layoutManager.disconnect(this._monitorsChanged);
        this._layer.destroy();
        this._layer = this._picture = this._content = this._frame = null;
    }

    ShowFrameAsync(params, invocation) {
        const [width, height, stride, scale, x, y, pixels] = params;
        const refusal = checkFrame(width, height, stride, scale, pixels.length);
        if (refusal !== null) {
            invalidArgs(invocation, refusal);
            return;
        }
        try {
            this._setPixels(new GLib.Bytes(pixels), width, height, stride);
        } catch (e) {
            invalidArgs(invocation, `the picture was refused: ${e.message}`);
            return;
        }
        this._watchOwner(invocation.get_sender());
        this._frame = {x, y, width: width / scale, height: height / scale};
        this._place();
        this._picture.show();
        invocation.return_value(null);
    }

    HideAsync(params, invocation) {
        if (invocation.get_sender() === this._owner)
            this._drop();
        invocation.return_value(null);
    }

    GetMonitor() {
        const monitor = Main.layoutManager.primaryMonitor;
        if (!monitor)
            return [0, 0, 1];
        return [monitor.width, monitor.height, monitor.geometry_scale ?? 1];
    }

    _setPixels(bytes, width, height, stride) {
        const format = Cogl.PixelFormat.BGRA_8888_PRE;
        if (SET_BYTES_TAKES_CONTEXT) {
            const context = global.stage.context.get_backend().get_cogl_context();
            this._content.set_bytes(context, bytes, format, width, height, stride);
        } else {
            this._content.set_bytes(bytes, format, width, height, stride);
        }
    }

    // Puts the picture at glimmerpane's place on the primary monitor, kept on the monitor and
    // clear of the lock screen's clock, hint and prompt when there is room below them.
    _place() {
        const monitor = Main.layoutManager.primaryMonitor;
        if (!this._frame || !monitor)
            return;
        const {width, height} = this._frame;
        let x = monitor.x + Math.min(Math.max(this._frame.x, 0), Math.max(monitor.width - width, 0));
        let y = monitor.y + Math.min(Math.max(this._frame.y, 0), Math.max(monitor.height - height, 0));
        const text = this._lockScreenText();
        if (text && intersects({x, y, width, height}, text)) {
            const below = text.y + text.height + TEXT_GAP;
            if (below + height <= monitor.y + monitor.height)
                y = below;
        }
        this._picture.set_position(Math.round(x), Math.round(y));
        this._picture.set_size(Math.round(width), Math.round(height));
        this._layer.get_parent()?.set_child_above_sibling(this._layer, null);
    }

    // Where the unlock dialog shows its texts: the time, the date and the unlock hint, or the
    // prompt; null when it shows none. (The clock's own box reaches well below the hint.)
    _lockScreenText() {
        const dialog = Main.screenShield?._dialog;
        const clock = dialog?._clock;
        let union = null;
        for (const actor of [clock?._time, clock?._date, clock?._hint, dialog?._promptBox]) {
            if (!actor?.mapped)
                continue;
            const box = actor.get_transformed_extents();
            const [x, y, width, height] = [box.get_x(), box.get_y(), box.get_width(), box.get_height()];
            if (!(width > 0 && height > 0))
                continue;
            if (!union) {
                union = {x, y, width, height};
                continue;
            }
            const right = Math.max(union.x + union.width, x + width);
            const bottom = Math.max(union.y + union.height, y + height);
            union.x = Math.min(union.x, x);
            union.y = Math.min(union.y, y);
            union.width = right - union.x;
            union.height = bottom - union.y;
        }
        return union;
    }

    _watchOwner(sender) {
        if (sender === this._owner)
            return;
        this._unwatchOwner();
        this._owner = sender;
        this._ownerWatch = Gio.bus_watch_name_on_connection(Gio.DBus.session, sender,
            Gio.BusNameWatcherFlags.NONE, null, () => this._drop());
    }

    _unwatchOwner() {
        if (this._ownerWatch)
            Gio.bus_unwatch_name(this._ownerWatch);
        this._ownerWatch = 0;
        this._owner = null;
    }

    _drop() {
        this._unwatchOwner();
        this._frame = null;
        if (this._picture)
            this._picture.hide();
    }
}
