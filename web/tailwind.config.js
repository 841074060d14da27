/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  theme: {
    extend: {
      colors: {
        'brand-blurple': '#5865F2',
        'brand-sky': '#38BDF8',
        'brand-gold': '#EAB308',
      },
      backgroundImage: {
        'brand-halverin': 'linear-gradient(135deg, #5865F2, #38BDF8)',
      },
      fontFamily: {
        sans: ['"Plus Jakarta Sans"', 'Inter', '-apple-system', 'BlinkMacSystemFont', 'sans-serif'],
        mono: ['"JetBrains Mono"', 'ui-monospace', '"SF Mono"', 'monospace'],
      },
    },
  },
  plugins: [],
};
