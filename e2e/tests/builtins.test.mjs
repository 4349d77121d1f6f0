import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, inPage, startApp } from "./harness.mjs";

const SAVED = "/tmp/zsw-e2e-chosen/report.md";

// The timeout only ends a hung run; nothing here measures speed.
describe("built-in commands from the main window's page", { timeout: 600_000 }, () => {
  let app;
  before(async () => {
    // The test build answers every dialog with this value once it is shown.
    process.env.ZSW_TEST_DIALOG_ANSWER = JSON.stringify(SAVED);
    app = await startApp();
    delete process.env.ZSW_TEST_DIALOG_ANSWER;
  });
  after(async () => {
    await app?.stop();
  });

  const call = (name, args = {}) =>
    inPage(app.driver, `return await window.__ZSW_IPC__.invoke(__zswArgs[0], __zswArgs[1]);`, name, args);

  it("minimizes, restores and toggles maximize of its own window", async () => {
    assert.deepEqual(await call("plugin:window|minimize", { label: "main" }), { value: null });
    await eventually(async () => (await call("plugin:window|is_minimized", { label: "main" })).value === true);
    await call("plugin:window|unminimize", { label: "main" });
    await eventually(async () => (await call("plugin:window|is_minimized", { label: "main" })).value === false);

    const before = (await call("plugin:window|is_maximized", { label: "main" })).value;
    await call("plugin:window|toggle_maximize", { label: "main" });
    await eventually(async () => (await call("plugin:window|is_maximized", { label: "main" })).value === !before);
    await call("plugin:window|toggle_maximize", { label: "main" });
    await eventually(async () => (await call("plugin:window|is_maximized", { label: "main" })).value === before);

    assert.deepEqual(await call("plugin:window|maximize", { label: "main" }), {
      thrown: "Command plugin:window|maximize not allowed by ACL",
      type: "string",
    });
    assert.deepEqual(await call("plugin:window|get_all_windows"), { value: ["main"] });
  });

  it("answers the version and the save dialog's path", async () => {
    assert.deepEqual(await call("plugin:app|version"), { value: "1.53.136" });
    const options = { title: "Save", defaultPath: "report.md", filters: [{ name: "Markdown", extensions: ["md"] }] };
    assert.deepEqual(await call("plugin:dialog|save", { options }), { value: SAVED });
    assert.deepEqual(await call("plugin:shell|open", { path: "file:///etc/passwd" }), {
      thrown: "refused to open file:///etc/passwd: not a web, mail or phone link",
      type: "string",
    });
  });

  it("ends the program through the process exit", async () => {
    // The program may be gone before the script's answer is.
    await inPage(app.driver, `window.__ZSW_IPC__.invoke("plugin:process|exit", { code: 0 }); return null;`).catch(() => null);
    // The session goes away with the program.
    await eventually(() => app.driver.getTitle().then(() => false, () => true));
  });
});
