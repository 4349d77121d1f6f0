import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { textTableDeploymentPlugin } from "./i18n/vitePlugin.ts";

// The built front end is compiled into the native program (the asset table);
// it is served from the app's own scheme, so every URL stays root-relative.
export default defineConfig({
  root: import.meta.dirname,
  base: "/",
  plugins: [textTableDeploymentPlugin(), react(), tailwindcss()],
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
