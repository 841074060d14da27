import { Compass } from 'lucide-react';

export type BrandSize = 'sm' | 'md' | 'lg';

const TILE_SIZE: Record<BrandSize, string> = { sm: 'w-8 h-8', md: 'w-10 h-10', lg: 'w-12 h-12' };
const ICON_SIZE: Record<BrandSize, string> = { sm: 'w-4 h-4', md: 'w-5 h-5', lg: 'w-6 h-6' };

export interface BrandBlockProps {
  brandName?: string;
  size?: BrandSize;
  className?: string;
  /** Below 640 px only the tile and the name show, so a phone's header keeps to its width. */
  compactOnPhones?: boolean;
}

export function BrandBlock({ brandName = 'Quorvant', size = 'md', className = '', compactOnPhones = false }: BrandBlockProps) {
  return (
    <div className={`flex items-center space-x-3 ${className}`}>
      <div
        className={`${TILE_SIZE[size]} rounded-xl bg-gradient-to-tr from-[#5865F2] via-[#6366F1] to-[#38BDF8] flex items-center justify-center shadow-lg shadow-sky-500/20 border border-white/15 relative group`}
      >
        <Compass className={`${ICON_SIZE[size]} text-white animate-spin-slow`} aria-hidden="true" />
        <div className="absolute inset-0 rounded-xl bg-cyan-400/20 blur-sm pointer-events-none -z-10 group-hover:blur-md transition-all" />
      </div>
      <div>
        <div className="flex items-center space-x-2">
          <span className="font-extrabold text-lg text-white tracking-tight">{brandName}</span>
          <span
            className={`px-2 py-0.5 text-[10px] font-semibold bg-sky-500/15 text-sky-300 border border-sky-500/25 rounded-full${compactOnPhones ? ' hidden sm:inline' : ''}`}
          >
            Companion
          </span>
        </div>
        <div className={`text-[11px] text-slate-400 leading-tight${compactOnPhones ? ' hidden sm:block' : ''}`}>
          Ephemeral Friends Timezone &amp; Birthday HUD
        </div>
      </div>
    </div>
  );
}
