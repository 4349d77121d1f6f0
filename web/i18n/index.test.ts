import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useSettingsStore } from "../auth/settingsStore";
import { fillPlaceholders, translate, translations, useI18n } from "./index";

afterEach(() => useSettingsStore.setState({ language: "en" }));

describe("translate", () => {
  it("returns the text of a leaf in the asked language, never the other table's", () => {
    expect(translate("menu.errorTitle", "en")).toBe("Something went wrong");
    expect(translate("menu.errorTitle", "nb")).toBe("Noe gikk galt");
    expect(translate("common.errorPrefix", "nb")).toBe("Feil: ");
  });

  it.each([
    ["a group", "menu"],
    ["a nested group", "help.categories"],
    ["a missing leaf", "menu.nothing"],
    ["a missing group member", "help.categories.billing"],
    ["a segment below a text", "menu.errorTitle.more"],
    ["the empty key", ""],
    ["an empty segment", "menu..errorTitle"],
    ["an inherited member", "common.__proto__"],
    ["an inherited method", "menu.toString"],
    ["a prototype chain walk", "constructor.name"],
  ])("returns the key itself for %s", (_what, key) => {
    expect(translate(key, "en")).toBe(key);
    expect(translate(key, "nb")).toBe(key);
  });

  it("reads the tables as nested records of texts", () => {
    expect(typeof translations.en.menu).toBe("object");
    expect(Object.isFrozen(translations)).toBe(true);
  });
});

describe("fillPlaceholders", () => {
  it.each([
    ["{n} sync pending", [["{n}", 3]], "3 sync pending"],
    ["{n} of {n}", [["{n}", 1]], "1 of {n}"],
    ["Pay ${amount} within {days} days", [["${amount}", "$5.00"], ["{days}", 14]], "Pay $5.00 within 14 days"],
    ["Saved to ${path}", [["${path}", "C:/$&/$1"]], "Saved to C:/$&/$1"],
    ["no placeholder", [["{n}", 2]], "no placeholder"],
  ] as const)("%s", (text, values, expected) => {
    expect(fillPlaceholders(text, values)).toBe(expected);
  });
});

describe("useI18n", () => {
  it("re-renders with the store's language", () => {
    const { result } = renderHook(() => useI18n());
    expect(result.current.language).toBe("en");
    expect(result.current.t("menu.errorTryAgain")).toBe("Try again");
    act(() => useSettingsStore.getState().setLanguage("nb"));
    expect(result.current.language).toBe("nb");
    expect(result.current.t("menu.errorTryAgain")).toBe("Prøv igjen");
  });
});
