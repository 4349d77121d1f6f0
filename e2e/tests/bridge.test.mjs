import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, it } from "node:test";
import { eventually, inPage, startApp } from "./harness.mjs";

// The timeout only ends a hung run; nothing here measures speed.
describe("the main window", { timeout: 600_000 }, () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
  });

  it("shows the built front end from the application's origin", async () => {
    const { driver } = app;
    assert.match(await driver.getCurrentUrl(), /^zsw:\/\/app\//);
    const page = await eventually(() =>
      inPage(
        driver,
        `const script = document.querySelector('script[type="module"]');
         const root = document.getElementById("root");
         if (!root || root.childElementCount === 0) return null;
         return { title: document.title, script: script && script.src, secure: window.isSecureContext,
                  subtle: typeof crypto.subtle, label: window.__ZSW_IPC__ && window.__ZSW_IPC__.label,
                  notifications: Notification.permission };`,
      ).then((r) => r.value),
    );
    assert.equal(page.title, "Zumi Switchyard");
    assert.match(page.script, /^zsw:\/\/app\/assets\/.+\.js$/);
    assert.equal(page.secure, true);
    assert.equal(page.subtle, "object");
    assert.equal(page.label, "main");
    assert.equal(page.notifications, "granted");
  });

  it("answers the program's commands, in place and from a task, through the bridge", async () => {
    const { driver } = app;
    const locale = await inPage(driver, `return await window.__ZSW_IPC__.invoke("get_install_locale", {});`);
    assert.ok(locale.value === null || locale.value === "nb" || locale.value === "en", JSON.stringify(locale));

    // http_request runs as a task; a plain-http URL is refused with an error text.
    const task = await inPage(
      driver,
      `return await window.__ZSW_IPC__.invoke("http_request", { req: { url: "http://127.0.0.1:9/", method: "GET", headers: {} } });`,
    );
    assert.equal(task.type, "string", JSON.stringify(task));
    assert.ok(task.thrown.length > 0);
    assert.doesNotMatch(task.thrown, /not found/);

    const unknown = await inPage(driver, `return await window.__ZSW_IPC__.invoke("no_such_command", {});`);
    assert.deepEqual(unknown, { thrown: "Command no_such_command not found", type: "string" });

    const missing = await inPage(driver, `return await window.__ZSW_IPC__.invoke("fs_move", { src: "/nonexistent" });`);
    assert.equal(missing.type, "string");
    assert.match(missing.thrown, /^invalid args `dst` for command `fs_move`/);
  });

  it("delivers a task's events to listeners in order, before its answer", async () => {
    const { driver } = app;
    const r = await inPage(
      driver,
      `const got = [];
       const ipc = window.__ZSW_IPC__;
       const id = ipc.listen("e2e-sequence", (p) => got.push(p));
       const answer = await ipc.invoke("zsw-test:emit_then_answer", { event: "e2e-sequence", count: 300 });
       const atAnswer = got.length;
       ipc.unlisten(id);
       return { answer, atAnswer, got };`,
    );
    assert.equal(r.value.answer, 300);
    assert.equal(r.value.atAnswer, 300);
    assert.deepEqual(r.value.got, Array.from({ length: 300 }, (_, i) => i));
  });

  it("delivers events for one label only to that window", async () => {
    const { driver } = app;
    const r = await inPage(
      driver,
      `const got = [];
       const ipc = window.__ZSW_IPC__;
       ipc.listen("e2e-targeted", (p) => got.push(p));
       await ipc.invoke("zsw-test:emit_then_answer", { event: "e2e-targeted", count: 3, target: "quickchat" });
       const elsewhere = got.length;
       await ipc.invoke("zsw-test:emit_then_answer", { event: "e2e-targeted", count: 2, target: "main" });
       return { elsewhere, got };`,
    );
    assert.deepEqual(r.value, { elsewhere: 0, got: [0, 1] });
  });

  it("serves pages with the policy header, hashes and a fresh nonce", async () => {
    const { driver } = app;
    const r = await inPage(
      driver,
      `const a = await fetch("/chat"); const b = await fetch("/");
       const js = await fetch(document.querySelector('script[type="module"]').src);
       return { a: a.headers.get("content-security-policy"), b: b.headers.get("content-security-policy"),
                type: a.headers.get("content-type"), js: js.headers.get("content-security-policy"),
                jsType: js.headers.get("content-type"), body: (await a.text()).slice(0, 15) };`,
    );
    const { a, b, type, js, jsType, body } = r.value;
    assert.match(a, /script-src 'self' ('sha256-[A-Za-z0-9+/=]{44}' )+'nonce-[0-9a-f]{32}'/);
    assert.doesNotMatch(a, /style-src[^;]*nonce/);
    assert.notEqual(a, b);
    assert.equal(type, "text/html");
    assert.equal(js, null);
    assert.equal(jsType, "text/javascript");
    assert.equal(body.toLowerCase(), "<!doctype html>");
  });

  it("refuses a fetch to a host outside the policy", async () => {
    const { driver } = app;
    const r = await inPage(
      driver,
      `const seen = [];
       document.addEventListener("securitypolicyviolation", (e) => seen.push([e.violatedDirective, e.blockedURI]));
       const outcome = async (url) => { try { await fetch(url); return "ok"; } catch { return "failed"; } };
       const foreign = await outcome("https://example.com/probe");
       const vendor = await outcome("https://${"orvane.example"}/api/health");
       await new Promise((r) => setTimeout(r, 200));
       return { foreign, vendor, seen };`,
    );
    assert.equal(r.value.foreign, "failed");
    assert.deepEqual(r.value.seen, [["connect-src", "https://example.com/probe"]]);
  });

  it("keeps the window on the app origin and sends new windows to the system browser", async () => {
    const { driver, openLog } = app;
    await inPage(
      driver,
      `window.__e2eMarker = "still here";
       const add = (id, href, onclick) => {
         const link = document.createElement("a");
         link.id = id; link.href = href; link.target = "_blank"; link.textContent = id;
         if (onclick) link.onclick = onclick;
         link.style.display = "block";
         document.body.prepend(link);
       };
       add("e2e-pricing", "https://orvane.example/pricing");
       add("e2e-file", "file:///etc/passwd");
       add("e2e-mail", "#", (e) => { e.preventDefault(); window.open("mailto:support@orvane.example"); });`,
    );
    for (const id of ["e2e-pricing", "e2e-file", "e2e-mail"]) await driver.findElement({ id }).click();
    const opened = await eventually(() => {
      const text = fs.existsSync(openLog) ? fs.readFileSync(openLog, "utf8") : "";
      return text.includes("mailto:") && text;
    });
    assert.deepEqual(opened.trim().split("\n").sort(), ["https://orvane.example/pricing", "mailto:support@orvane.example"]);

    const before = (await inPage(driver, `return location.href;`)).value;
    assert.match(before, /^zsw:\/\/app\//);
    await inPage(driver, `location.href = "https://example.com/elsewhere";`);
    const r = await inPage(driver, `await new Promise((r) => setTimeout(r, 500)); return [location.href, window.__e2eMarker];`);
    assert.deepEqual(r.value, [before, "still here"]);
    assert.equal((await driver.getAllWindowHandles()).length, 1);
  });

  it("refuses calls from a page outside the app origin", async () => {
    const { driver } = app;
    await driver.get("about:blank");
    const r = await inPage(
      driver,
      `const reply = await window.webkit.messageHandlers.zsw.postMessage(
         JSON.stringify({ id: 1, cmd: "get_install_locale", args: {} }));
       return { reply, bridge: typeof window.__ZSW_IPC__ };`,
    );
    assert.deepEqual(r.value, { reply: "calls are accepted only from the application's own pages", bridge: "undefined" });
    await driver.get("zsw://app/index.html");
    const back = await eventually(() => inPage(driver, `return typeof window.__ZSW_IPC__;`).then((x) => x.value === "object"));
    assert.ok(back);
  });
});
