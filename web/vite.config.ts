import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import type { Plugin } from "vite";
import deployment from "../config/deployment.json" with { type: "json" };

// Fills the root page's %NAME% markers from the deployment file.
function deploymentHtml(): Plugin {
  const values: Record<string, string> = {
    FONT_STYLESHEET_HOST: deployment.fontStylesheetHost,
    FONT_FILE_HOST: deployment.fontFileHost,
  };
  return {
    name: "zsw-deployment-html",
    transformIndexHtml: (html) =>
      html.replace(/%([A-Z_]+)%/g, (marker, name: string) => values[name] ?? marker),
  };
}

// The built front end is compiled into the native program (the asset table);
// it is served from the app's own scheme, so every URL stays root-relative.
export default defineConfig({
  root: import.meta.dirname,
  base: "/",
  plugins: [react(), tailwindcss(), deploymentHtml()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    target: "es2022",
  },
  server: { fs: { allow: [".."] } },
  test: {
    environment: "jsdom",
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
  },
});
