import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { BrowserRouter } from "react-router";
import { installPageScripts } from "../platform/pageScripts";
import { markFrontEndReady } from "../platform/ready";
import { App } from "./App";
import { ErrorBoundary } from "./ErrorBoundary";
import "./styles.css";

installPageScripts();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ErrorBoundary>
      <BrowserRouter>
        <App />
      </BrowserRouter>
    </ErrorBoundary>
  </StrictMode>,
);

// The first screen (the splash) is up once the first frame after mounting is drawn.
requestAnimationFrame(() => markFrontEndReady());
