import { useCallback, useEffect, useRef, useState } from 'react';
import type { DensityMode } from '../hud/hud_modes';
import { is_document_pip_available, prepare_pip_document } from '../lib/picture_in_picture';
import { useInFlight } from '../lib/use_in_flight';
import type { ContextMode } from './simulation_state';
import { fit_tear_off_window, tear_off_size } from './tear_off_fit';

export const PIP_ROOT_ID = 'dobrelle-pip-root';
export const PIP_UNAVAILABLE_TEXT = 'Document PiP is supported in Chrome/Edge 116+. Opening docked in-page Web HUD.';
export const PIP_FAILED_TEXT = 'Failed to open PiP window. Falling back to docked HUD.';
const FIT_DELAY_MS = 30;

interface DocumentPictureInPictureApi {
  requestWindow(options: { width: number; height: number }): Promise<Window>;
}

interface HeldWindow {
  window: Window;
  target: HTMLElement;
}

export interface TearOffModes {
  contextMode: ContextMode;
  densityMode: DensityMode;
  opacityMode: string;
  headerMode: string;
  streamerMode: boolean;
}

export interface TearOff {
  /** The torn-off window and the element the HUD renders into, while a window is held. */
  held: HeldWindow | null;
  banner: string | null;
  clear_banner(): void;
  tear_off_hud(): void;
  close_tear_off(): void;
}

function create_pip_root(pipDocument: Document): HTMLElement {
  const root = pipDocument.createElement('div');
  root.id = PIP_ROOT_ID;
  Object.assign(root.style, { display: 'block', width: '100vw', height: 'fit-content', minHeight: '0', background: 'transparent' });
  Object.assign(pipDocument.body.style, { margin: '0', padding: '0', overflow: 'hidden' });
  pipDocument.body.appendChild(root);
  return root;
}

function error_text(error: unknown): string {
  const message = error instanceof Error ? error.message : (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : PIP_FAILED_TEXT;
}

function close_if_open(win: Window | null): void {
  if (win && !win.closed) win.close();
}

/** The HUD's own always-on-top window, opened through Document Picture-in-Picture when the browser has it. */
export function useTearOff(modes: TearOffModes): TearOff {
  const { contextMode, densityMode, opacityMode, headerMode, streamerMode } = modes;
  const [held, setHeld] = useState<HeldWindow | null>(null);
  const [banner, setBanner] = useState<string | null>(null);
  const heldWindow = useRef<Window | null>(null);
  const { run: run_request } = useInFlight();
  const mounted = useRef(false);

  const forget = useCallback(() => {
    heldWindow.current = null;
    setHeld(null);
  }, []);

  const close_tear_off = useCallback(() => {
    const win = heldWindow.current;
    forget();
    close_if_open(win);
  }, [forget]);

  const tear_off_hud = useCallback(async () => {
    // One window at a time, and one request at a time: a second press while the browser is
    // still opening the first window would otherwise orphan one of them.
    if (heldWindow.current) return;
    await run_request(async () => {
      setBanner(null);
      if (!is_document_pip_available()) {
        setBanner(PIP_UNAVAILABLE_TEXT);
        return;
      }
      let opened: Window | null = null;
      try {
        const api = (window as unknown as { documentPictureInPicture: DocumentPictureInPictureApi }).documentPictureInPicture;
        opened = await api.requestWindow(tear_off_size(contextMode, densityMode));
        if (!mounted.current) {
          close_if_open(opened);
          return;
        }
        prepare_pip_document(opened);
        const target = create_pip_root(opened.document);
        const win = opened;
        // A late "pagehide" of an earlier window must not drop the one held now.
        win.addEventListener('pagehide', () => {
          if (heldWindow.current === win) forget();
        });
        heldWindow.current = win;
        setHeld({ window: win, target });
      } catch (error) {
        console.warn('Document PiP request error:', error);
        close_if_open(opened);
        setBanner(error_text(error));
      }
    });
  }, [contextMode, densityMode, forget, run_request]);

  // Leaving the view takes its window along: an empty always-on-top window helps nobody.
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      const win = heldWindow.current;
      heldWindow.current = null;
      close_if_open(win);
    };
  }, []);

  useEffect(() => {
    if (!held || held.window.closed) return;
    const { window: win, target } = held;
    const fit = () => fit_tear_off_window(win, target, densityMode);
    const timer = setTimeout(fit, FIT_DELAY_MS);
    const Observer = (win as Window & { ResizeObserver?: typeof ResizeObserver }).ResizeObserver ?? globalThis.ResizeObserver;
    const observer = Observer ? new Observer(fit) : undefined;
    if (observer) {
      observer.observe(target);
      if (target.firstElementChild) observer.observe(target.firstElementChild);
    }
    return () => {
      clearTimeout(timer);
      observer?.disconnect();
    };
    // The modes re-arm the fit: each of them changes the HUD's height.
  }, [held, contextMode, densityMode, opacityMode, headerMode, streamerMode]);

  return {
    held,
    banner,
    clear_banner: useCallback(() => setBanner(null), []),
    tear_off_hud: useCallback(() => void tear_off_hud(), [tear_off_hud]),
    close_tear_off,
  };
}
