import { Component, type ErrorInfo, type ReactNode } from "react";
import { useSettingsStore } from "../auth/settingsStore";
import { translate, type Language } from "../i18n";

interface Props {
  children: ReactNode;
}

interface State {
  hasError: boolean;
  error: unknown;
}

// The panel sits outside every hook, so it reads the live store directly.
function panelLanguage(): Language {
  try {
    return useSettingsStore.getState().language === "nb" ? "nb" : "en";
  } catch {
    return "en";
  }
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

// Catches render errors below it and shows a panel that can re-render the
// children or reload the page.
export class ErrorBoundary extends Component<Props, State> {
  state: State = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { hasError: true, error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("[ErrorBoundary]", error, info.componentStack);
  }

  private readonly tryAgain = () => this.setState({ hasError: false, error: null });

  render(): ReactNode {
    if (!this.state.hasError) return this.props.children;
    const lang = panelLanguage();
    const text = (name: string) => translate(`menu.${name}`, lang);
    return (
      <div
        role="alert"
        className="flex h-screen w-screen items-center justify-center bg-zumi-light-bg p-6 text-zumi-light-text dark:bg-zumi-dark-bg dark:text-zumi-dark-text"
      >
        <div className="flex max-w-lg flex-col items-center gap-4 text-center">
          <div className="text-4xl" aria-hidden="true">
            ⚠️
          </div>
          <h1 className="text-xl font-semibold">{text("errorTitle")}</h1>
          <p className="text-sm text-zumi-light-muted dark:text-zumi-dark-muted">{text("errorBody")}</p>
          <pre className="custom-scrollbar max-h-40 w-full overflow-auto rounded-md border border-zumi-light-border bg-zumi-light-surface p-3 text-left font-mono text-xs whitespace-pre-wrap dark:border-zumi-dark-border dark:bg-zumi-dark-surface">
            {messageOf(this.state.error)}
          </pre>
          <div className="flex gap-3">
            <button
              type="button"
              onClick={this.tryAgain}
              className="rounded-md bg-zumi-accent px-4 py-2 text-sm font-medium text-white hover:bg-zumi-accent2"
            >
              {text("errorTryAgain")}
            </button>
            <button
              type="button"
              onClick={() => window.location.reload()}
              className="rounded-md border border-zumi-light-border px-4 py-2 text-sm font-medium hover:bg-zumi-light-surface dark:border-zumi-dark-border dark:hover:bg-zumi-dark-surface"
            >
              {text("errorReload")}
            </button>
          </div>
        </div>
      </div>
    );
  }
}
