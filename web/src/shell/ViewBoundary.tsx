import { Component, type ErrorInfo, type ReactNode } from 'react';

interface ViewBoundaryProps {
  /** Names the view in the console line, so a report says which view fell. */
  view: string;
  /** A fallen view tries again when this changes: the next event may hold nothing it trips on. */
  retryOn?: unknown;
  children: ReactNode;
}

interface ViewBoundaryState {
  failed: boolean;
  retryOn: unknown;
}

/**
 * Keeps one view's render error inside that view: without it React unmounts the whole page,
 * and a single bad record from outside would leave the HUD window blank.
 */
export class ViewBoundary extends Component<ViewBoundaryProps, ViewBoundaryState> {
  state: ViewBoundaryState = { failed: false, retryOn: this.props.retryOn };

  static getDerivedStateFromError(): Partial<ViewBoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: ViewBoundaryProps, state: ViewBoundaryState): Partial<ViewBoundaryState> | null {
    return props.retryOn === state.retryOn ? null : { failed: false, retryOn: props.retryOn };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`[${this.props.view}] view failed to render:`, error, info.componentStack ?? '');
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div role="alert" className="m-2 px-3 py-2 rounded-lg bg-[#0B0E14]/90 border border-white/10 text-xs text-slate-300 font-sans" data-testid="view-fallback">
        This view could not be shown.
      </div>
    );
  }
}
