
export default class CorvaneExtension extends Extension {
    enable() {
        this._service = new CorvaneShellService();
        this._service.enable();
    }

    disable() {
        this._service?.disable();
        this._service = null;
    }
}
