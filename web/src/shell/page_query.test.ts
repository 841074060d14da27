// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { type PortalTab, choose_page_view, read_page_query } from './page_query';

describe('reading the query and choosing the view', () => {
  it.each([
    ['', 'chat-simulation', false],
    ['?platform=IOS', 'chat-simulation', false],
    ['?platform=web', 'chat-simulation', false],
    ['?platform=ios', 'contacts-sheet', false],
    ['?platform=&surface=android', 'contacts-sheet', false],
    ['?surface=macos', 'contacts-sheet', false],
    ['?platform=ios&hud=native', 'contacts-sheet', true],
    ['?hud=standalone', 'standalone-hud', false],
    ['?hud=native', 'standalone-hud', true],
    ['?tab=hud-standalone&transparent=true', 'standalone-hud', true],
    ['?hud=Standalone', 'chat-simulation', false],
    ['?tab=friends', 'chat-simulation', false],
    ['?hud=standalone&transparent=TRUE', 'standalone-hud', false],
  ])('%j shows the %s view (transparent %s)', (search, view, transparent) => {
    const query = read_page_query(search);
    expect(choose_page_view(query, 'hud-demo')).toBe(view);
    expect(query.transparent).toBe(transparent);
  });

  it.each([
    ['?token=abc%2F1', 'abc/1'],
    ['?token=a+b', 'a b'],
    ['?token=', undefined],
    ['?token=x&token=y', 'x'],
    ['', undefined],
  ])('reads the claim token of %j as %j', (search, token) => {
    expect(read_page_query(search).claimToken).toBe(token);
  });

  it.each(['claim-portal', 'csv-import', 'friends'] as PortalTab[])('opens the portal layout for tab %s', (tab) => {
    expect(choose_page_view(read_page_query(''), tab)).toBe('portal');
  });
});
