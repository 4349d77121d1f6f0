import { describe, expect, it } from "vitest";
import deployment from "../../config/deployment.json";
import {
  DEPLOYMENT_TOKEN_NAMES,
  deploymentTokenValues,
  substituteTableSource,
  substituteText,
  type DeploymentTokenValues,
} from "./deploymentTokens";
import { isTextTableFile, textTableDeploymentPlugin } from "./vitePlugin";

const values: DeploymentTokenValues = {
  vendorWebHost: "web.test",
  salesEmail: "sales@web.test",
  supportEmail: "help@web.test",
  copyright: "© 2031 Test AS",
};

describe("substituteText", () => {
  it.each([
    ["Top up at %%vendorWebHost%% to continue.", "Top up at web.test to continue."],
    ["%%copyright%%", "© 2031 Test AS"],
    ["Write to %%salesEmail%% or %%supportEmail%%.", "Write to sales@web.test or help@web.test."],
    ["%%vendorWebHost%% and again %%vendorWebHost%%", "web.test and again web.test"],
    ["no token, {n} and ${amount} stay", "no token, {n} and ${amount} stay"],
    ["100 %% of nothing", "100 %% of nothing"],
  ])("%j", (text, expected) => {
    expect(substituteText(text, values)).toBe(expected);
  });

  it("keeps replacement patterns of a value literal", () => {
    expect(substituteText("at %%vendorWebHost%%", { ...values, vendorWebHost: "$&$1" })).toBe("at $&$1");
  });

  it("refuses an unknown token", () => {
    expect(() => substituteText("see %%vendorWebsite%%", values)).toThrow(/%%vendorWebsite%%/);
    expect(() => substituteText("%%constructor%%", values)).toThrow(/unknown deployment token/);
  });
});

describe("deployment values", () => {
  it("come from the deployment file", () => {
    for (const name of DEPLOYMENT_TOKEN_NAMES) {
      expect(deploymentTokenValues[name]).toBe(deployment[name]);
      expect(deploymentTokenValues[name]).not.toBe("");
    }
  });
});

describe("text table plugin", () => {
  const source = JSON.stringify({ common: { copyright: "%%copyright%%", n: "{n} left" }, a: { b: { c: "%%supportEmail%%" } } });

  it("recognises the two table files only", () => {
    expect(isTextTableFile("/src/web/i18n/en.json")).toBe(true);
    expect(isTextTableFile("C:\\src\\web\\i18n\\nb.json")).toBe(true);
    expect(isTextTableFile("/src/web/i18n/nb.json?raw")).toBe(false);
    expect(isTextTableFile("/src/web/i18n/de.json")).toBe(false);
    expect(isTextTableFile("/src/config/deployment.json")).toBe(false);
    expect(isTextTableFile("/src/web/i18n/en.json.ts")).toBe(false);
  });

  it("substitutes the deployment values into a table file and leaves other files alone", () => {
    const plugin = textTableDeploymentPlugin();
    expect(plugin.enforce).toBe("pre");
    const transform = plugin.transform as (code: string, id: string) => { code: string } | null;
    const built = transform(source, "/src/web/i18n/nb.json");
    expect(JSON.parse(built!.code)).toEqual({
      common: { copyright: deployment.copyright, n: "{n} left" },
      a: { b: { c: deployment.supportEmail } },
    });
    expect(transform(source, "/src/web/shell/data.json")).toBeNull();
  });

  it("keeps the tree shape and member order", () => {
    const built = JSON.parse(substituteTableSource(source, values));
    expect(Object.keys(built)).toEqual(["common", "a"]);
    expect(Object.keys(built.common)).toEqual(["copyright", "n"]);
  });
});
