// Starts WebKitWebDriver and a classic WebDriver session that launches the
// test build with --automation; the session drives the window "main".
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "..", "..");
export const appBinary = process.env.ZSW_APP_BINARY || path.join(repoRoot, "build-test", "zumi-switchyard");

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(url, driverProcess) {
  for (;;) {
    if (driverProcess.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driverProcess.exitCode}`);
    try {
      const res = await fetch(`${url}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Every process below `root` (the app and its WebKit helpers).
function descendants(root) {
  const children = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  const out = [];
  const todo = [...(children.get(root) || [])];
  while (todo.length) {
    const pid = todo.pop();
    out.push(pid);
    todo.push(...(children.get(pid) || []));
  }
  return out;
}

// Resolves once `predicate` holds, checking every 100 ms.
export async function eventually(predicate) {
  for (;;) {
    const v = await predicate();
    if (v) return v;
    await new Promise((r) => setTimeout(r, 100));
  }
}

export async function startApp() {
  if (!fs.existsSync(appBinary)) throw new Error(`${appBinary} is missing: run make build-test first`);
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "zsw-e2e-"));
  const openLog = path.join(home, "opened-urls.txt");
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const env = {
    ...process.env,
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    XDG_CONFIG_HOME: path.join(home, "config"),
    // The single-instance socket lives here: each run has its own instance.
    XDG_RUNTIME_DIR: path.join(home, "run"),
    ZSW_TEST_OPEN_LOG: openLog,
  };
  fs.mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "inherit", "inherit"] });
  await waitForDriver(url, driverProcess);
  const caps = new Capabilities({
    "webkitgtk:browserOptions": { binary: appBinary, args: ["--automation"] },
  });
  const driver = await WebDriver.createSession(new Executor(new HttpClient(url)), caps);
  await driver.manage().setTimeouts({ script: 60000 });

  async function stop() {
    const started = descendants(driverProcess.pid);
    const quit = driver.quit().catch(() => {}); // the session may already be gone with the app
    await Promise.race([quit, new Promise((r) => setTimeout(r, 15000))]);
    for (const pid of [...started, ...descendants(driverProcess.pid)]) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // already gone
      }
    }
    driverProcess.kill("SIGKILL");
    fs.rmSync(home, { recursive: true, force: true });
  }
  // env: the app's environment, for starting it a second time.
  return { driver, openLog, env, stop };
}

// Runs `body` in the page as an async function and returns its value.
export function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     (async (...__zswArgs) => { ${body} })(...args).then(
       (value) => done({ value }),
       (error) => done({ thrown: typeof error === "string" ? error : String(error && error.message || error), type: typeof error }));`,
    ...args,
  );
}
