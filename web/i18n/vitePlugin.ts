// Vite plugin: the text tables are built with the deployment's values in
// place of their tokens (see deploymentTokens.ts). It runs before Vite's own
// JSON handling, so every importer (the app, the tests) sees the final texts.

import type { Plugin } from "vite";
import { deploymentTokenValues, substituteTableSource } from "./deploymentTokens.ts";

const TABLE_FILE = /[\\/]i18n[\\/](en|nb)\.json$/;

// Plain module imports only: "?url", "?raw" and the like ask for the file
// itself, not for the built table.
export function isTextTableFile(id: string): boolean {
  return !id.includes("?") && TABLE_FILE.test(id);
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
