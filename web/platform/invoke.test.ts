import { afterEach, describe, expect, it } from "vitest";
import { invoke } from "./invoke";
import { listen } from "./event";

afterEach(() => {
  delete window.__ZSW_IPC__;
});

describe("invoke", () => {
  it("rejects with a plain string when no bridge is present", async () => {
    await expect(invoke("get_install_locale")).rejects.toBe("the native bridge is not available");
  });

  it("passes name and arguments through and forwards rejections unchanged", async () => {
    const seen: Array<[string, unknown]> = [];
    window.__ZSW_IPC__ = {
      label: "main",
      invoke: (name, args) => {
        seen.push([name, args]);
        return name === "bad" ? Promise.reject("Command bad not found") : Promise.resolve("nb");
      },
      listen: () => 1,
      unlisten: () => {},
    };
    await expect(invoke("get_install_locale")).resolves.toBe("nb");
    await expect(invoke("bad", { a: 1 })).rejects.toBe("Command bad not found");
    expect(seen).toEqual([["get_install_locale", {}], ["bad", { a: 1 }]]);
  });

  it("delivers events to a listener until it unlistens", async () => {
    const handlers = new Map<number, (p: unknown) => void>();
    let next = 1;
    window.__ZSW_IPC__ = {
      label: "main",
      invoke: () => Promise.resolve(null),
      listen: (_e, h) => { handlers.set(next, h); return next++; },
      unlisten: (id) => { handlers.delete(id); },
    };
    const got: unknown[] = [];
    const stop = await listen<string>("chat-stream-chunk", (e) => got.push(e.payload));
    handlers.forEach((h) => h("a"));
    stop();
    handlers.forEach((h) => h("b"));
    expect(got).toEqual(["a"]);
  });
});
