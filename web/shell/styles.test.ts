// @vitest-environment node
import { readFileSync } from "node:fs";
import path from "node:path";
import { compile } from "tailwindcss";
import { beforeAll, describe, expect, it } from "vitest";

const here = import.meta.dirname;

async function buildSheet(classes: string[]): Promise<string> {
  const source = readFileSync(path.join(here, "styles.css"), "utf8");
  const compiler = await compile(source, {
    base: here,
    loadStylesheet: async (id: string, base: string) => {
      const file = id === "tailwindcss" ? path.join(here, "../node_modules/tailwindcss/index.css") : path.resolve(base, id);
      return { path: file, base: path.dirname(file), content: readFileSync(file, "utf8") };
    },
  });
  return compiler.build(classes);
}

const TOKENS: Record<string, string> = {
  "zumi-dark-bg": "#0d1117",
  "zumi-dark-surface": "#161b22",
  "zumi-dark-border": "#21262d",
  "zumi-dark-text": "#e6edf3",
  "zumi-dark-muted": "#a8b2bd",
  "zumi-light-bg": "#fff",
  "zumi-light-surface": "#f6f8fa",
  "zumi-light-border": "#d0d7de",
  "zumi-light-text": "#1f2328",
  "zumi-light-muted": "#656d76",
  "zumi-accent": "#00b4d8",
  "zumi-accent2": "#0077b6",
  "zumi-success": "#3fb950",
  "zumi-warning": "#d29922",
  "zumi-danger": "#f85149",
};

// The rule body of one utility class in the built sheet.
function rule(css: string, selector: string): string {
  const at = css.indexOf(selector + " {");
  expect(at, `rule ${selector}`).toBeGreaterThanOrEqual(0);
  let depth = 0;
  for (let i = css.indexOf("{", at); i < css.length; i++) {
    if (css[i] === "{") depth++;
    if (css[i] === "}" && --depth === 0) return css.slice(at, i + 1);
  }
  return css.slice(at);
}

describe("style sheet", () => {
  let css: string;
  beforeAll(async () => {
    css = await buildSheet(["bg-zumi-accent/15", "text-zumi-danger", "dark:bg-zumi-dark-bg", "ring-zumi-warning/40", "animate-pulse"]);
  });

  it("declares all fifteen colour tokens on the root even when no class uses them", () => {
    for (const [name, value] of Object.entries(TOKENS)) expect(css).toContain(`--color-${name}: ${value};`);
  });

  it("makes every colour class, the opacity forms included, follow the token at run time", () => {
    expect(rule(css, ".text-zumi-danger")).toContain("var(--color-zumi-danger)");
    expect(rule(css, ".bg-zumi-accent\\/15")).toContain("color-mix(in oklab, var(--color-zumi-accent) 15%, transparent)");
    expect(rule(css, ".ring-zumi-warning\\/40")).toContain("var(--color-zumi-warning) 40%");
  });

  it("applies dark forms inside an element with the class dark and to that element", () => {
    expect(css).toContain(".dark\\:bg-zumi-dark-bg:where(.dark, .dark *)");
  });

  it("keeps the scrollbar's own colours and blocks selection in drag regions", () => {
    expect(rule(css, ".custom-scrollbar::-webkit-scrollbar-thumb")).toContain("#00b4d8");
    expect(rule(css, ".custom-scrollbar::-webkit-scrollbar-thumb:hover")).toContain("#0077b6");
    expect(rule(css, "[data-zsw-drag-region]")).toContain("user-select: none");
  });

  it("pulses over two seconds", () => {
    expect(css).toMatch(/--animate-pulse: pulse 2s/);
    expect(css).toMatch(/@keyframes pulse \{\s*50% \{\s*opacity: 0\.5;/);
  });
});
