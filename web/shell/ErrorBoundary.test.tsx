import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settingsDefaults, useSettingsStore } from "../auth/settingsStore";
import { ErrorBoundary } from "./ErrorBoundary";

let failing = true;

function Page() {
  if (failing) throw new Error("page exploded");
  return <p>page content</p>;
}

beforeEach(() => {
  failing = true;
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  useSettingsStore.setState({ ...settingsDefaults });
});

describe("ErrorBoundary", () => {
  it("shows the panel with the error's message and logs it with the component stack", () => {
    render(
      <ErrorBoundary>
        <Page />
      </ErrorBoundary>,
    );
    expect(screen.getByRole("alert")).toBeTruthy();
    expect(screen.getByText("⚠️")).toBeTruthy();
    expect(screen.getByText("Something went wrong")).toBeTruthy();
    expect(
      screen.getByText("An unexpected error occurred. The app has recovered but some features may be unavailable."),
    ).toBeTruthy();
    expect(screen.getByText("page exploded").tagName).toBe("PRE");
    expect(screen.getByRole("button", { name: "Reload app" })).toBeTruthy();
    const logged = vi.mocked(console.error).mock.calls.find((c) => c[0] === "[ErrorBoundary]");
    expect(logged?.[1]).toBeInstanceOf(Error);
    expect(String(logged?.[2])).toContain("Page");
  });

  it("re-renders the children on Try again, and returns while the error repeats", () => {
    render(
      <ErrorBoundary>
        <Page />
      </ErrorBoundary>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(screen.getByText("Something went wrong")).toBeTruthy();
    failing = false;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(screen.getByText("page content")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("speaks the language the live store holds", () => {
    useSettingsStore.setState({ language: "nb" });
    render(
      <ErrorBoundary>
        <Page />
      </ErrorBoundary>,
    );
    expect(screen.getByText("Noe gikk galt")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Prøv igjen" })).toBeTruthy();
  });

  it("shows a thrown value that is not an Error as text", () => {
    function Thrower(): never {
      throw "plain text failure";
    }
    render(
      <ErrorBoundary>
        <Thrower />
      </ErrorBoundary>,
    );
    expect(screen.getByText("plain text failure")).toBeTruthy();
  });
});
