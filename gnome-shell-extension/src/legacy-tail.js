
let picture = null;

function init() {
}

function enable() {
    picture = new LockScreenPicture();
}

function disable() {
    picture?.destroy();
    picture = null;
}
