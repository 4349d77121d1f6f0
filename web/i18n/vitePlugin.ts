// Vite plugin: the text tables are built with the deployment's values in
// place of their tokens (see deploymentTokens.ts). It runs before Vite's own
// JSON handling, so every importer (the app, the tests) sees the final texts.

import type { Plugin } from "vite";
import { deploymentTokenValues, substituteTableSource } from "./deploymentTokens.ts";

const TABLE_FILE = /[\\/]i18n[\\/](en|nb)\.json$/;

export function isTextTableFile(id: string): boolean {
  return TABLE_FILE.test(id.split("?", 1)[0]);
}

export function textTableDeploymentPlugin(): Plugin {
  return {
    name: "zsw-text-table-deployment",
    enforce: "pre",
    transform(code, id) {
      if (!isTextTableFile(id)) return null;
      return { code: substituteTableSource(code, deploymentTokenValues), map: null };
    },
  };
}
