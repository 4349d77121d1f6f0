import { act, cleanup, render } from "@testing-library/react";
import { MemoryRouter, useLocation, useNavigationType } from "react-router";
import { afterEach, describe, expect, it } from "vitest";
import { settingsDefaults, useSettingsStore } from "../auth/settingsStore";
import { AppRoutes } from "./AppRoutes";

function Where() {
  const location = useLocation();
  const action = useNavigationType();
  return <output data-testid="where" data-action={action}>{location.pathname}</output>;
}

function open(path: string) {
  const view = render(
    <MemoryRouter initialEntries={[path]}>
      <AppRoutes />
      <Where />
    </MemoryRouter>,
  );
  const where = view.getByTestId("where");
  return { path: () => where.textContent, action: () => where.dataset.action };
}

afterEach(() => {
  cleanup();
  useSettingsStore.setState({ ...settingsDefaults });
});

type Flags = { connected: boolean; completed: boolean };
const OUT: Flags = { connected: false, completed: false };
const FIRST_RUN: Flags = { connected: true, completed: false };
const IN: Flags = { connected: true, completed: true };

describe("route guards", () => {
  it.each<[string, Flags, string]>([
    ["/", OUT, "/onboarding"],
    ["/anything", OUT, "/onboarding"],
    ["/index.html", OUT, "/onboarding"],
    ["/chat", OUT, "/onboarding"],
    ["/settings/providers/openai", OUT, "/onboarding"],
    ["/welcome", OUT, "/onboarding"],
    ["/onboarding", OUT, "/onboarding"],
    ["/quickchat", OUT, "/quickchat"],
    ["/chat", FIRST_RUN, "/welcome"],
    ["/", FIRST_RUN, "/welcome"],
    ["/onboarding", FIRST_RUN, "/welcome"],
    ["/welcome", FIRST_RUN, "/welcome"],
    ["/welcome", IN, "/chat"],
    ["/onboarding", IN, "/chat"],
    ["/", IN, "/chat"],
    ["/index.html", IN, "/chat"],
    ["/no/such/page", IN, "/chat"],
    ["/savings", IN, "/dashboard"],
    ["/dashboard", IN, "/dashboard"],
    ["/settings/providers/openai", IN, "/settings/providers/openai"],
    ["/help/demo", IN, "/help/demo"],
    ["/quickchat", IN, "/quickchat"],
  ])("%s with %o lands on %s", (from, flags, to) => {
    useSettingsStore.setState({ isConnectedToOrvane: flags.connected, welcomeCompleted: flags.completed });
    const at = open(from);
    expect(at.path()).toBe(to);
    // Redirects replace the history entry; a page shown directly was a plain load.
    expect(at.action()).toBe(from === to ? "POP" : "REPLACE");
  });

  it("sends a window to the sign-in page when the user signs out", () => {
    useSettingsStore.setState({ isConnectedToOrvane: true, welcomeCompleted: true });
    const at = open("/dashboard");
    expect(at.path()).toBe("/dashboard");
    act(() => useSettingsStore.getState().setConnectedToOrvane(false));
    expect(at.path()).toBe("/onboarding");
    expect(at.action()).toBe("REPLACE");
  });
});
