import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "./testing/fakeBridge";
import { AppWindow, getAllWindows, getCurrentWindow } from "./window";
import { emit, emitTo, listen, once } from "./event";
import * as dialog from "./dialog";
import * as shell from "./shell";
import * as processApi from "./process";
import * as app from "./app";
import { Database } from "./sql";

let bridge: FakeBridge | undefined;
afterEach(() => bridge?.remove());

describe("window", () => {
  it("targets the page's own window or the one named", async () => {
    bridge = installFakeBridge((name) => (name.endsWith("is_maximized") ? true : null), "quickchat");
    await getCurrentWindow().toggleMaximize();
    const main = AppWindow.getByLabel("main");
    await main.show();
    await main.unminimize();
    await main.setFocus();
    await getCurrentWindow().hide();
    await expect(main.isMaximized()).resolves.toBe(true);
    await main.setSize({ width: 400, height: 280 });
    expect(bridge.calls).toEqual([
      ["plugin:window|toggle_maximize", { label: "quickchat" }],
      ["plugin:window|show", { label: "main" }],
      ["plugin:window|unminimize", { label: "main" }],
      ["plugin:window|set_focus", { label: "main" }],
      ["plugin:window|hide", { label: "quickchat" }],
      ["plugin:window|is_maximized", { label: "main" }],
      ["plugin:window|set_size", { label: "main", value: { width: 400, height: 280 } }],
    ]);
  });

  it("lists windows and passes refusals through as the native text", async () => {
    bridge = installFakeBridge((name) => {
      if (name === "plugin:window|get_all_windows") return ["main", "quickchat"];
      throw `Command ${name} not allowed by ACL`;
    });
    await expect(getAllWindows()).resolves.toEqual(["main", "quickchat"]);
    await expect(getCurrentWindow().minimize()).rejects.toBe("Command plugin:window|minimize not allowed by ACL");
  });
});

describe("event", () => {
  it("registers the listener natively and stops delivery on unlisten", async () => {
    bridge = installFakeBridge();
    const got: unknown[] = [];
    const stop = await listen<{ convId: string }>("quickchat:open-in-main", (e) => got.push(e.payload.convId));
    const [, args] = bridge.calls[0];
    expect(bridge.calls[0][0]).toBe("plugin:event|listen");
    expect(args.event).toBe("quickchat:open-in-main");
    bridge.deliver("quickchat:open-in-main", { convId: "a" });
    bridge.deliver("other", { convId: "x" });
    stop();
    bridge.deliver("quickchat:open-in-main", { convId: "b" });
    expect(got).toEqual(["a"]);
    expect(bridge.calls[1]).toEqual(["plugin:event|unlisten", { event: "quickchat:open-in-main", eventId: args.handler }]);
    expect(bridge.listenerCount()).toBe(0);
  });

  it("drops the page listener when the native side refuses it", async () => {
    bridge = installFakeBridge(() => {
      throw "invalid args `event` for command `plugin:event|listen`: invalid event name";
    });
    await expect(listen("bad name", () => {})).rejects.toMatch(/invalid event name/);
    expect(bridge.listenerCount()).toBe(0);
  });

  it("once fires a single time", async () => {
    bridge = installFakeBridge();
    const got: unknown[] = [];
    await once("ping", (e) => got.push(e.payload));
    bridge.deliver("ping", 1);
    bridge.deliver("ping", 2);
    expect(got).toEqual([1]);
    expect(bridge.listenerCount()).toBe(0);
  });

  it("emits to all windows or to one", async () => {
    bridge = installFakeBridge();
    await emit("zsw:refresh");
    await emitTo("main", "quickchat:open-in-main", { convId: "c" });
    expect(bridge.calls).toEqual([
      ["plugin:event|emit", { event: "zsw:refresh", payload: null }],
      ["plugin:event|emit_to", { target: "main", event: "quickchat:open-in-main", payload: { convId: "c" } }],
    ]);
  });
});

describe("dialog, shell, process, app", () => {
  it("send one options object and pass a cancel through as null", async () => {
    bridge = installFakeBridge((name) => (name === "plugin:dialog|save" ? null : name === "plugin:app|version" ? "1.53.136" : null));
    const options = { title: "Save", defaultPath: "report.md", filters: [{ name: "Markdown", extensions: ["md"] }] };
    await expect(dialog.save(options)).resolves.toBeNull();
    await dialog.open({ multiple: true });
    await shell.open("https://orvane.example");
    await processApi.exit();
    await expect(app.getVersion()).resolves.toBe("1.53.136");
    expect(bridge.calls).toEqual([
      ["plugin:dialog|save", { options }],
      ["plugin:dialog|open", { options: { multiple: true } }],
      ["plugin:shell|open", { path: "https://orvane.example" }],
      ["plugin:process|exit", { code: 0 }],
      ["plugin:app|version", {}],
    ]);
  });
});

describe("sql", () => {
  it("keeps the loaded name and turns the execute pair into a record", async () => {
    bridge = installFakeBridge((name) => {
      if (name === "plugin:sql|load") return "sqlite:zsw.db";
      if (name === "plugin:sql|execute") return [2, 17];
      if (name === "plugin:sql|select") return [{ n: 2 }];
      return true;
    });
    const db = await Database.load("sqlite:zsw.db");
    await expect(db.execute("INSERT INTO t VALUES ($1, $2, $1)", ["a", 1])).resolves.toEqual({ rowsAffected: 2, lastInsertId: 17 });
    await expect(db.select<{ n: number }[]>("SELECT COUNT(*) as n FROM t")).resolves.toEqual([{ n: 2 }]);
    await db.close();
    expect(bridge.calls).toEqual([
      ["plugin:sql|load", { db: "sqlite:zsw.db" }],
      ["plugin:sql|execute", { db: "sqlite:zsw.db", query: "INSERT INTO t VALUES ($1, $2, $1)", values: ["a", 1] }],
      ["plugin:sql|select", { db: "sqlite:zsw.db", query: "SELECT COUNT(*) as n FROM t", values: [] }],
      ["plugin:sql|close", { db: "sqlite:zsw.db" }],
    ]);
  });

  it("rejects with SQLite's message", async () => {
    bridge = installFakeBridge((name) => {
      if (name === "plugin:sql|load") return "sqlite:zsw.db";
      throw "UNIQUE constraint failed: t.id";
    });
    const db = await Database.load("sqlite:zsw.db");
    await expect(db.execute("INSERT INTO t VALUES ($1)", ["a"])).rejects.toBe("UNIQUE constraint failed: t.id");
  });
});
