import { act, cleanup, render, renderHook, screen, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { settingsDefaults, useSettingsStore } from "../auth/settingsStore";
import { useChatStore } from "../chat/store/chatStore";
import { installFakeBridge, type FakeBridge } from "../platform/testing/fakeNativeBridge";
import { App, QUICKCHAT_OPEN_IN_MAIN } from "./App";
import { resetDesignTokens } from "./designTokens";
import { resetInstallLocale } from "./installLocale";
import { useSettingPush } from "./settingsPush";
import { resetStartupState } from "./startup";

let bridge: FakeBridge;

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

function renderApp(path = "/", strict = false) {
  const tree = (
    <MemoryRouter initialEntries={[path]}>
      <App />
      <Where />
    </MemoryRouter>
  );
  return render(strict ? <StrictMode>{tree}</StrictMode> : tree);
}

const where = () => screen.getByTestId("where").textContent;
const root = document.documentElement;

function newWindow(label = "main") {
  resetStartupState();
  resetInstallLocale();
  resetDesignTokens();
  useSettingsStore.setState({ ...settingsDefaults });
  useChatStore.setState({ activeConversationId: null });
  root.className = "dark";
  root.lang = "en";
  bridge = installFakeBridge(label);
  bridge.on("http_request", () => ({ status: 404, body: "", headers: {} }));
}

beforeEach(() => newWindow());

afterEach(() => {
  cleanup();
  bridge.remove();
});

describe("start-up", () => {
  it("shows the splash until the start-up sync has ended, then the routes", async () => {
    bridge.on("get_install_locale", () => null);
    renderApp("/");
    expect(screen.getByText("Loading...")).toBeTruthy();
    expect(screen.getByText("Z")).toBeTruthy();
    await waitFor(() => expect(screen.queryByText("Loading...")).toBeNull());
    await waitFor(() => expect(where()).toBe("/onboarding"));
  });

  it("keeps the splash away when the root mounts again in the same page", async () => {
    renderApp("/", true);
    await waitFor(() => expect(screen.queryByText("Loading...")).toBeNull());
    cleanup();
    renderApp("/");
    expect(screen.queryByText("Loading...")).toBeNull();
  });

  it("keeps the document's theme class and language in step with the settings", async () => {
    renderApp("/quickchat");
    expect(root.classList.contains("dark")).toBe(true);
    act(() => useSettingsStore.getState().toggleTheme());
    expect(root.classList.contains("dark")).toBe(false);
    act(() => useSettingsStore.getState().setLanguage("nb"));
    expect(root.lang).toBe("no");
    act(() => useSettingsStore.getState().setLanguage("en"));
    expect(root.lang).toBe("en");
  });
});

describe("install locale", () => {
  const installLocaleCalls = () => bridge.calls.filter((c) => c.name === "get_install_locale").length;

  it("sets Norwegian and, while the currency is auto, kroner", async () => {
    bridge.on("get_install_locale", () => "nb");
    renderApp("/", true);
    await waitFor(() => expect(root.lang).toBe("no"));
    expect(useSettingsStore.getState()).toMatchObject({ language: "nb", currency: "nok" });
    expect(installLocaleCalls()).toBe(1);
  });

  it.each([
    ["en", "auto", "en", "usd"],
    ["en", "eur", "en", "eur"],
    ["nb", "sek", "nb", "sek"],
  ] as const)("install %s with currency %s gives %s and %s", async (locale, currency, language, expected) => {
    useSettingsStore.setState({ currency });
    bridge.on("get_install_locale", () => locale);
    renderApp("/");
    await waitFor(() => expect(installLocaleCalls()).toBe(1));
    await waitFor(() => expect(useSettingsStore.getState().currency).toBe(expected));
    expect(useSettingsStore.getState().language).toBe(language);
  });

  it.each([
    ["no answer", () => null],
    ["another language", () => "de"],
    ["a failure", () => {
      throw "Failed to read install-locale.cfg";
    }],
  ])("leaves language and currency alone on %s", async (_what, answer) => {
    bridge.on("get_install_locale", answer);
    renderApp("/");
    await waitFor(() => expect(installLocaleCalls()).toBe(1));
    await waitFor(() => expect(screen.queryByText("Loading...")).toBeNull());
    expect(useSettingsStore.getState()).toMatchObject({ language: "en", currency: "auto" });
    expect(root.lang).toBe("en");
  });

  it("is not asked for when the user is already connected", async () => {
    useSettingsStore.setState({ isConnectedToOrvane: true });
    bridge.on("get_install_locale", () => "nb");
    renderApp("/");
    await waitFor(() => expect(screen.queryByText("Loading...")).toBeNull());
    expect(installLocaleCalls()).toBe(0);
    expect(useSettingsStore.getState().language).toBe("en");
  });

  it("is dropped when the user got connected while the command ran", async () => {
    let answer: (v: string) => void = () => {};
    bridge.on("get_install_locale", () => new Promise<string>((resolve) => (answer = resolve)));
    renderApp("/");
    await waitFor(() => expect(installLocaleCalls()).toBe(1));
    act(() => useSettingsStore.getState().setConnectedToOrvane(true));
    await act(async () => answer("nb"));
    expect(useSettingsStore.getState()).toMatchObject({ language: "en", currency: "auto" });
  });
});

describe("quick-chat hand-off", () => {
  it("activates the conversation and shows the chat in the main window", async () => {
    useSettingsStore.setState({ isConnectedToOrvane: true, welcomeCompleted: true });
    renderApp("/dashboard", true);
    await waitFor(() => expect(where()).toBe("/dashboard"));
    await waitFor(() => expect(bridge.listenerCount(QUICKCHAT_OPEN_IN_MAIN)).toBe(1));
    act(() => bridge.emit(QUICKCHAT_OPEN_IN_MAIN, { convId: "abc" }));
    expect(useChatStore.getState().activeConversationId).toBe("abc");
    expect(where()).toBe("/chat");
  });

  it("navigates to the chat even without a conversation id", async () => {
    useSettingsStore.setState({ isConnectedToOrvane: true, welcomeCompleted: true });
    renderApp("/dashboard");
    await waitFor(() => expect(bridge.listenerCount(QUICKCHAT_OPEN_IN_MAIN)).toBe(1));
    act(() => bridge.emit(QUICKCHAT_OPEN_IN_MAIN, { convId: "" }));
    expect(useChatStore.getState().activeConversationId).toBeNull();
    expect(where()).toBe("/chat");
  });

  it("is not listened for in the quick-chat window, and stops at unmount", async () => {
    cleanup();
    bridge.remove();
    newWindow("quickchat");
    renderApp("/quickchat");
    await waitFor(() => expect(screen.queryByText("Loading...")).toBeNull());
    expect(bridge.listenerCount(QUICKCHAT_OPEN_IN_MAIN)).toBe(0);

    cleanup();
    bridge.remove();
    newWindow("main");
    const view = renderApp("/quickchat");
    await waitFor(() => expect(bridge.listenerCount(QUICKCHAT_OPEN_IN_MAIN)).toBe(1));
    view.unmount();
    expect(bridge.listenerCount(QUICKCHAT_OPEN_IN_MAIN)).toBe(0);
  });
});

describe("settings push", () => {
  function watch(initial: { value: string; connected: boolean }) {
    const pushed: string[] = [];
    const hook = renderHook((p: { value: string; connected: boolean }) => useSettingPush(p.value, p.connected, (v) => pushed.push(v)), {
      initialProps: initial,
      wrapper: StrictMode,
    });
    return { pushed, set: (value: string, connected: boolean) => hook.rerender({ value, connected }) };
  }

  it("never pushes the value held at sign-in or start, then pushes each change once", () => {
    const w = watch({ value: "dark", connected: true });
    w.set("dark", true);
    expect(w.pushed).toEqual([]);
    w.set("light", true);
    w.set("light", true);
    w.set("dark", true);
    expect(w.pushed).toEqual(["light", "dark"]);
  });

  it("holds changes made while signed out until the next sign-in of a window that was connected", () => {
    const w = watch({ value: "dark", connected: false });
    w.set("light", false);
    w.set("light", true); // first connected run: records only
    expect(w.pushed).toEqual([]);
    w.set("light", false);
    w.set("dark", false);
    expect(w.pushed).toEqual([]);
    w.set("dark", true);
    expect(w.pushed).toEqual(["dark"]);
  });
});
