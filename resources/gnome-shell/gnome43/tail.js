
let corvaneService = null;

function init() {
}

function enable() {
    corvaneService = new CorvaneShellService();
    corvaneService.enable();
}

function disable() {
    corvaneService?.disable();
    corvaneService = null;
}
