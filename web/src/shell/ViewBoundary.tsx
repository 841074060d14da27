import { Component, type ErrorInfo, type ReactNode } from 'react';

interface ViewBoundaryProps {
  /** Names the view in the console line, so a report says which view fell. */
  view: string;
  children: ReactNode;
}

interface ViewBoundaryState {
  failed: boolean;
}

/**
 * Keeps one view's render error inside that view: without it React unmounts the whole page,
 * and a single bad record from outside would leave the HUD window blank.
 */
export class ViewBoundary extends Component<ViewBoundaryProps, ViewBoundaryState> {
  state: ViewBoundaryState = { failed: false };

  static getDerivedStateFromError(): ViewBoundaryState {
    return { failed: true };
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
