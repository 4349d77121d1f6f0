// Deployment values inside the text tables.
//
// A few texts name the vendor's web site, its sales and support addresses or
// the copyright line. The tables hold a token such as "%%vendorWebHost%%" in
// their place, and the build puts in the values of config/deployment.json, so
// a deployment changes that one file only. The token form is deliberately not
// "{name}" or "${name}": those are the placeholders that screens fill at run
// time.

import deployment from "../../config/deployment.json" with { type: "json" };

export type TextTree = { [name: string]: string | TextTree };

// Names a table may use between "%%" marks, and where their values come from.
export const DEPLOYMENT_TOKEN_NAMES = [
  "vendorWebHost",
  "salesEmail",
  "supportEmail",
  "copyright",
] as const;

export type DeploymentTokenName = (typeof DEPLOYMENT_TOKEN_NAMES)[number];
export type DeploymentTokenValues = Record<DeploymentTokenName, string>;

export const deploymentTokenValues: DeploymentTokenValues = {
  vendorWebHost: deployment.vendorWebHost,
  salesEmail: deployment.salesEmail,
  supportEmail: deployment.supportEmail,
  copyright: deployment.copyright,
};

const TOKEN = /%%([A-Za-z][A-Za-z0-9]*)%%/g;

// Replaces every token of one text. An unknown token name is an error: a typo
// must fail the build, not reach the screen.
export function substituteText(text: string, values: DeploymentTokenValues): string {
  return text.replace(TOKEN, (whole, name: string) => {
    if (!Object.prototype.hasOwnProperty.call(values, name)) {
      throw new Error(`unknown deployment token ${whole} in text table`);
    }
    // A function replacer, so "$&" and the like in a value stay literal.
    return values[name as DeploymentTokenName];
  });
}

export function substituteTree(tree: TextTree, values: DeploymentTokenValues): TextTree {
  const out: TextTree = {};
  for (const [name, node] of Object.entries(tree)) {
    out[name] = typeof node === "string" ? substituteText(node, values) : substituteTree(node, values);
  }
  return out;
}

// Source text of a table file in, source text of the built table out.
export function substituteTableSource(source: string, values: DeploymentTokenValues): string {
  return JSON.stringify(substituteTree(JSON.parse(source) as TextTree, values));
}
