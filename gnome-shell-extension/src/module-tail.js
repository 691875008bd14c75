
export default class GlimmerpaneExtension extends Extension {
    enable() {
        this._picture = new LockScreenPicture();
    }

    disable() {
        this._picture?.destroy();
        this._picture = null;
    }
}
