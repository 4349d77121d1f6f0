// Data checks over the two text tables, both as stored in the repository
// (with deployment tokens) and as built (tokens replaced).
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import builtEn from "./en.json";
import builtNb from "./nb.json";
import { deploymentTokenValues, substituteTree, type TextTree } from "./deploymentTokens";
import { TEXT_KEYS } from "./keys";

function readSource(language: string): TextTree {
  const file = join(dirname(fileURLToPath(import.meta.url)), `${language}.json`);
  return JSON.parse(readFileSync(file, "utf8")) as TextTree;
}

// Every leaf as [dotted key, text]; a node that is neither text nor record is
// reported under its key with a non-string value so the shape check fails.
function leaves(tree: TextTree, prefix = ""): Array<[string, unknown]> {
  return Object.entries(tree).flatMap(([name, node]): Array<[string, unknown]> => {
    const key = prefix ? `${prefix}.${name}` : name;
    if (node !== null && typeof node === "object" && !Array.isArray(node)) return leaves(node, key);
    return [[key, node]];
  });
}

const PLACEHOLDER = /\$?\{[A-Za-z][A-Za-z0-9_]*\}/g;
const placeholders = (text: string) => (text.match(PLACEHOLDER) ?? []).sort();

// The placeholders that the screens fill, per text; every other text holds none.
const FILLED_PLACEHOLDERS: ReadonlyArray<readonly [string, readonly string[]]> = [
  ["chat.saveResponseSaving", ["${path}"]],
  ["chat.saveResponseOk", ["${path}"]],
  ["chat.saveResponseErr", ["${error}"]],
  ["chat.recallTurnLabel", ["{n}"]],
  ["chat.recallMissingSnippets", ["{missing}", "{total}"]],
  ["chat.modelDisabledNoKey", ["{provider}"]],
  ["chat.modelDisabledNotAllowedForCustomerType", ["{filteredBy}"]],
  ["greenAi.heroEquivCar", ["{n}"]],
  ["greenAi.heroEquivPhone", ["{n}"]],
  ["greenAi.personalSubtitle", ["{tokens}", "{chats}"]],
  ["greenAi.equivCarYears", ["{n}"]],
  ["greenAi.equivHomes", ["{n}"]],
  ["greenAi.equivFlights", ["{n}"]],
  ["greenAi.equivShowers", ["{n}"]],
  ["greenAi.equivBottles", ["{n}"]],
  ["greenAi.equivEvCharges", ["{n}"]],
  ["greenAi.reduction", ["{pct}"]],
  ["greenAi.methodCompression", ["{pct}"]],
  ["providers.showingCount", ["{n}"]],
  ["providers.filteredBy", ["${label}"]],
  ["providers.detailKeyHeader", ["${provider}"]],
  ["providers.lastTested", ["${time}"]],
  ["providers.createdAt", ["${time}"]],
  ["providers.noKeyYet", ["${provider}"]],
  ["providers.balanceLastChecked", ["${time}"]],
  ["myApiKeys.detectOk", ["${provider}"]],
  ["myApiKeys.deleteConfirm", ["${provider}"]],
  ["profile.wipe.statusDone", ["{conversations}", "{messages}", "{knowledgeDocs}", "{labResults}", "{analyticsEvents}", "{auditEvents}"]],
  ["outbox.pendingCount", ["{n}"]],
  ["outbox.failedCount", ["{n}"]],
  ["knowledge.uploadPartial", ["{ok}", "{fail}"]],
  ["knowledge.tokensPinnedTotal", ["${tokens}", "${count}"]],
  ["knowledge.tokensAllTotal", ["${tokens}", "${count}"]],
  ["scalingProof.plateauReached", ["{n}"]],
  ["updates.bannerTitle", ["{version}"]],
  ["updates.readyMessage", ["{version}"]],
  ["billing.suspension.newWarnBody", ["${amount}", "{days}"]],
  ["billing.suspension.estWarnBody", ["${amount}", "{days}"]],
  ["billing.autoTopup.desc", ["${trigger}", "${amount}"]],
  ["billing.refund.confirmBody", ["${amount}"]],
  ["buyCredits.minWarn", ["${amount}"]],
  ["buyCredits.maxWarn", ["${amount}"]],
  ["buyCredits.loseBonusWarning", ["{amount}"]],
  ["rateLimit.body", ["{seconds}"]],
  ["rateLimit.tierInfo", ["{limit}"]],
  ["welcome.backWithName", ["{name}"]],
  ["welcome.balance", ["{amount}"]],
  ["menu.aboutTpl", ["{product}", "{version}", "{tagline}", "{website}"]],
  ["lab.demoRunning", ["{current}", "{total}"]],
  ["dashboard.wipeDone", ["{conv}", "{msg}", "{kb}", "{lab}", "{an}", "{audit}"]],
  ["dashboard.wipeError", ["{err}"]],
  ["settings.orvaneKeyAndMore", ["{n}"]],
  ["settings.keyPrefixWarn", ["{prefix}"]],
  ["providers.balanceRateLimited", ["${seconds}"]],
  ["providers.deleteConfirm", ["${provider}"]],
  ["scalingProof.savingsSummary", ["{percent}"]],
];

const source = { en: readSource("en"), nb: readSource("nb") };
const built = { en: builtEn as TextTree, nb: builtNb as TextTree };
const forms = [
  ["source", source],
  ["built", built],
] as const;

describe.each(forms)("%s tables", (_form, tables) => {
  const en = new Map(leaves(tables.en));
  const nb = new Map(leaves(tables.nb));

  it.each([
    ["en", en],
    ["nb", nb],
  ] as const)("%s holds exactly the key list, every text non-empty", (_language, table) => {
    expect([...table.keys()].sort()).toEqual([...TEXT_KEYS].sort());
    expect(table.size).toBe(1486);
    for (const [key, text] of table) {
      expect(typeof text, key).toBe("string");
      expect((text as string).trim(), key).not.toBe("");
    }
  });

  it("keeps the table order of the key list", () => {
    expect([...en.keys()]).toEqual(TEXT_KEYS);
    expect([...nb.keys()]).toEqual(TEXT_KEYS);
  });

  it("gives both languages the same placeholders", () => {
    const differing = TEXT_KEYS.filter(
      (key) => placeholders(en.get(key) as string).join() !== placeholders(nb.get(key) as string).join(),
    );
    expect(differing).toEqual([]);
  });

  it("carries exactly the placeholders that the screens fill", () => {
    const expected = new Map(FILLED_PLACEHOLDERS.map(([key, names]) => [key, [...names].sort().join()]));
    const wrong = TEXT_KEYS.filter((key) => placeholders(en.get(key) as string).join() !== (expected.get(key) ?? ""));
    expect(wrong).toEqual([]);
  });

  it("shares exactly 91 texts between the languages", () => {
    const same = TEXT_KEYS.filter((key) => en.get(key) === nb.get(key));
    expect(same).toHaveLength(91);
  });

  it("ends only the error prefix in a blank and holds no markup", () => {
    for (const table of [en, nb]) {
      const trailing = TEXT_KEYS.filter((key) => /\s$/u.test(table.get(key) as string));
      expect(trailing).toEqual(["common.errorPrefix"]);
      const markup = TEXT_KEYS.filter((key) => /<\/?[A-Za-z!][^>]*>|&[A-Za-z]+;|&#\d+;/.test(table.get(key) as string));
      expect(markup).toEqual([]);
    }
  });
});

describe("deployment values in the tables", () => {
  it("leave no token in the built tables", () => {
    for (const table of [built.en, built.nb]) {
      const left = leaves(table).filter(([, text]) => /%%/.test(text as string));
      expect(left).toEqual([]);
    }
  });

  it("are what the build puts in the place of the stored tokens", () => {
    expect(built.en).toEqual(substituteTree(source.en, deploymentTokenValues));
    expect(built.nb).toEqual(substituteTree(source.nb, deploymentTokenValues));
  });

  it("fill the copyright line and the vendor addresses from the deployment file", () => {
    const en = new Map(leaves(built.en));
    const nb = new Map(leaves(built.nb));
    for (const table of [en, nb]) {
      expect(table.get("common.copyright")).toBe(deploymentTokenValues.copyright);
      expect(table.get("help.copyright")).toContain(deploymentTokenValues.copyright);
      expect(table.get("tessel.poweredBy")).toContain(deploymentTokenValues.copyright);
      expect(table.get("menu.aboutTpl")).toContain(deploymentTokenValues.copyright);
      expect(table.get("billing.enterpriseDiscountContact")).toContain(deploymentTokenValues.salesEmail);
      expect(table.get("billing.enterpriseDiscountAvailable")).toContain(deploymentTokenValues.salesEmail);
      expect(table.get("support.noAgent")).toContain(deploymentTokenValues.supportEmail);
    }
    expect(en.get("menu.aboutTpl")).toBe(nb.get("menu.aboutTpl"));
  });

  it("name the vendor web host in the same texts in both languages", () => {
    const naming = (table: TextTree) =>
      leaves(table)
        .filter(([, text]) => (text as string).includes("%%vendorWebHost%%"))
        .map(([key]) => key);
    expect(naming(source.nb)).toEqual(naming(source.en));
  });
});
