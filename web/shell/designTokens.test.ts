import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settingsDefaults, useSettingsStore } from "../auth/settingsStore";
import { installFakeBridge, type FakeBridge } from "../platform/testing/fakeNativeBridge";
import {
  CACHE_MAX_AGE_MS,
  FOCUS_CHECK_GAP_MS,
  applyDesignTokens,
  bootstrapDesignTokens,
  currentDesignTokenCache,
  fetchDesignTokens,
  installDesignTokensFocusSync,
  isDesignTokenName,
  resetDesignTokens,
} from "./designTokens";

type Reply = { status: number; body?: string; headers?: Record<string, string> } | { fail: string };

let bridge: FakeBridge;
let replies: Reply[];

function requests() {
  return bridge.calls.filter((c) => c.name === "http_request").map((c) => c.args.req as Record<string, unknown>);
}

beforeEach(() => {
  vi.useFakeTimers({ now: 10_000_000 });
  vi.spyOn(console, "warn").mockImplementation(() => {});
  resetDesignTokens();
  document.documentElement.removeAttribute("style");
  replies = [];
  bridge = installFakeBridge();
  bridge.on("http_request", () => {
    const r = replies.shift();
    if (!r) throw "no reply queued";
    if ("fail" in r) throw r.fail;
    return { status: r.status, body: r.body ?? "", headers: r.headers ?? {} };
  });
});

afterEach(() => {
  bridge.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
  useSettingsStore.setState({ ...settingsDefaults });
});

const rootProperty = (name: string) => document.documentElement.style.getPropertyValue(name);

describe("design token names", () => {
  it.each([
    ["zumi-accent", true],
    ["zumi-dark-bg", true],
    ["zumi-a-b-c", true],
    ["zumi-accent2", true],
    ["zumi-a-b-c-d", false],
    ["zumi", false],
    ["zumi-", false],
    ["zumi-Accent", false],
    ["zumi_accent", false],
    ["accent", false],
    ["xzumi-accent", false],
    ["zumi-accent ", false],
    ["zumi-accent;color:red", false],
  ])("%s -> %s", (name, ok) => {
    expect(isDesignTokenName(name)).toBe(ok);
  });

  it("applies only non-empty texts under well-formed names", () => {
    applyDesignTokens({
      "zumi-accent": "#ff0000",
      accent: "#00ff00",
      "zumi-dark-bg": "",
      "zumi-dark-text": 12,
      "zumi-a-b-c-d": "#123456",
    });
    expect(rootProperty("--color-zumi-accent")).toBe("#ff0000");
    expect(rootProperty("--color-accent")).toBe("");
    expect(rootProperty("--color-zumi-dark-bg")).toBe("");
    expect(rootProperty("--color-zumi-dark-text")).toBe("");
    expect(rootProperty("--color-zumi-a-b-c-d")).toBe("");
  });
});

describe("fetchDesignTokens", () => {
  it("asks the vendor web host of authUrl and revalidates with the entity tag", async () => {
    useSettingsStore.setState({ authUrl: "https://auth.example.test:8443/api/auth" });
    replies.push({ status: 200, body: JSON.stringify({ tokens: { "zumi-accent": "#111111" } }), headers: { etag: '"v1"' } });
    await bootstrapDesignTokens();
    expect(requests()[0]).toEqual({
      url: "https://auth.example.test:8443/api/design-tokens?app=zsw",
      method: "GET",
      headers: { Accept: "application/json" },
      body: null,
    });
    expect(currentDesignTokenCache()).toEqual({ tokens: { "zumi-accent": "#111111" }, etag: '"v1"', fetchedAtMs: Date.now() });
    expect(rootProperty("--color-zumi-accent")).toBe("#111111");

    vi.advanceTimersByTime(60_000);
    replies.push({ status: 304 });
    await bootstrapDesignTokens();
    expect(requests()[1].headers).toEqual({ Accept: "application/json", "If-None-Match": '"v1"' });
    expect(currentDesignTokenCache()).toEqual({ tokens: { "zumi-accent": "#111111" }, etag: '"v1"', fetchedAtMs: Date.now() });
    expect(rootProperty("--color-zumi-accent")).toBe("#111111");
  });

  it("falls back to the vendor web origin when authUrl does not parse", async () => {
    useSettingsStore.setState({ authUrl: "not a url" });
    replies.push({ status: 404 });
    await fetchDesignTokens();
    expect(String(requests()[0].url)).toMatch(/^https:\/\/[^/]+\/api\/design-tokens\?app=zsw$/);
  });

  it("takes a flat object as the token map and keeps a token a later answer lacks", async () => {
    replies.push({ status: 200, body: JSON.stringify({ "zumi-accent": "#222222", "zumi-dark-bg": "" }) });
    await bootstrapDesignTokens();
    replies.push({ status: 200, body: JSON.stringify({ tokens: { "zumi-danger": "#333333" } }) });
    await bootstrapDesignTokens();
    expect(rootProperty("--color-zumi-accent")).toBe("#222222");
    expect(rootProperty("--color-zumi-danger")).toBe("#333333");
    expect(rootProperty("--color-zumi-dark-bg")).toBe("");
    expect(currentDesignTokenCache()?.etag).toBeNull();
  });

  it.each<[string, Reply]>([
    ["a failed command", { fail: "Request failed: connection refused" }],
    ["a 404", { status: 404 }],
    ["a 500", { status: 500 }],
    ["a body that is not JSON", { status: 200, body: "<html>" }],
    ["a body that is an array", { status: 200, body: JSON.stringify(["zumi-accent"]) }],
    ["a null body", { status: 200, body: "null" }],
    ["a JSON text", { status: 200, body: '"zumi-accent"' }],
  ])("keeps the current cache on %s", async (_what, reply) => {
    replies.push({ status: 200, body: JSON.stringify({ "zumi-accent": "#444444" }), headers: { etag: "e1" } });
    await bootstrapDesignTokens();
    const before = currentDesignTokenCache();
    replies.push(reply);
    expect(await fetchDesignTokens()).toBe(before);
    resetDesignTokens();
    replies.push(reply);
    expect(await fetchDesignTokens()).toBeNull();
  });

  it("answers a 304 without a cache as no cache", async () => {
    replies.push({ status: 304 });
    expect(await fetchDesignTokens()).toBeNull();
  });
});

describe("installDesignTokensFocusSync", () => {
  const focus = () => window.dispatchEvent(new Event("focus"));
  const settle = () => vi.advanceTimersByTimeAsync(0);

  it("checks at most once per five minutes and only when the cache is old", async () => {
    replies.push({ status: 200, body: JSON.stringify({ "zumi-accent": "#555555" }) });
    await bootstrapDesignTokens();
    const remove = installDesignTokensFocusSync();

    focus(); // cache fresh: recorded as a check, no request
    await settle();
    expect(requests()).toHaveLength(1);

    vi.advanceTimersByTime(FOCUS_CHECK_GAP_MS - 1);
    focus(); // within the gap
    await settle();
    expect(requests()).toHaveLength(1);

    vi.advanceTimersByTime(CACHE_MAX_AGE_MS);
    replies.push({ status: 304 });
    focus(); // gap passed and cache old
    await settle();
    expect(requests()).toHaveLength(2);

    remove();
    vi.advanceTimersByTime(CACHE_MAX_AGE_MS * 2);
    focus();
    await settle();
    expect(requests()).toHaveLength(2);
  });

  it("asks again on every focus five minutes apart while the vendor has no tokens", async () => {
    const remove = installDesignTokensFocusSync();
    for (let i = 1; i <= 3; i++) {
      replies.push({ status: 404 });
      focus();
      await settle();
      expect(requests()).toHaveLength(i);
      expect(currentDesignTokenCache()).toBeNull();
      vi.advanceTimersByTime(FOCUS_CHECK_GAP_MS);
    }
    remove();
  });
});
