import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { appBinary, eventually, inPage, startApp } from "./harness.mjs";

// The timeout only ends a hung run; nothing here measures speed.
describe("a second start", { timeout: 600_000 }, () => {
  let app;
  before(async () => {
    app = await startApp();
    await eventually(() =>
      inPage(
        app.driver,
        `if (!window.__ZSW_IPC__) return false;
         window.__deeplinks = [];
         window.__ZSW_IPC__.listen("deeplink-received", (p) => window.__deeplinks.push(p));
         return true;`,
      ).then((r) => r.value),
    );
  });
  after(async () => {
    await app?.stop();
  });

  const received = () => inPage(app.driver, `return window.__deeplinks.slice();`).then((r) => r.value);

  it("hands its deep link to the running instance and ends with exit code 0", async () => {
    const link = "orvane-zsw://signin?code=Ab%2F9 x";
    const second = spawnSync(appBinary, ["ORVANE-ZSW://ignored", link, "orvane-zsw://second"], {
      env: app.env,
      timeout: 60_000,
    });
    assert.equal(second.status, 0, String(second.stderr));
    const got = await eventually(async () => {
      const r = await received();
      return r.length > 0 ? r : null;
    });
    assert.deepEqual(got, [link]);
  });

  it("sends no event without a deep link", async () => {
    const second = spawnSync(appBinary, ["--not-a-link"], { env: app.env, timeout: 60_000 });
    assert.equal(second.status, 0, String(second.stderr));
    // A marker start after it: its event arrives after any the first would have sent.
    spawnSync(appBinary, ["orvane-zsw://marker"], { env: app.env, timeout: 60_000 });
    const got = await eventually(async () => {
      const r = await received();
      return r.length > 1 ? r : null;
    });
    assert.deepEqual(got.slice(1), ["orvane-zsw://marker"]);
  });
});
